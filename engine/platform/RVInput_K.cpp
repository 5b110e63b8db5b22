/*
 * Turns the host's controller samples into device records once per frame. UpdateInput reads each
 * channel that has a device, waits out short losses, merges the samples into a WiiPaddle_K, and
 * lets UpdateWiiPaddle derive buttons, sticks and controls from it. The pad records are filled
 * last, from the finished device bytes. Init must succeed before anything is read, and Shut undoes
 * it once. The rumble is a software pulse that advances only on frames with a usable Remote and
 * Nunchuk.
 */
#include "engine/platform/RVInput_K.h"

#include "engine/core/ConsoleSink_K.h"
#include "engine/core/Exception_K.h"
#include "engine/platform/HomeButtonMgr_K.h"
#include "host/input/Input.h"

namespace {

namespace hi = host::input;

RVInput_K::LineRunner gLineRunner = nullptr;

bool AddInputDevice() {
  if (gCore->InputMgr) gCore->InputMgr->AddDevice();
  return true;
}

constexpr float kDebounce = 0.5f;
constexpr float kPointerOn = 1.0f;
constexpr float kPointerUnseen = -100000.0f;

// Raw button bytes and the held bit that sets each.
struct RawBit {
  int raw;
  uint32_t held;
};
constexpr RawBit kRawBits[] = {
    {0, hi::kTwo},  {1, hi::kB},     {2, hi::kA},      {3, hi::kOne},    {6, hi::kUp},   {7, hi::kRight},
    {8, hi::kLeft}, {9, hi::kDown},  {10, hi::kMinus}, {11, hi::kPlus},  {14, hi::kZ},   {15, hi::kC},
};
// The raw byte behind each logical button byte.
constexpr int kLogicalFromRaw[14] = {2, 1, 0, 3, 10, 11, 6, 9, 8, 7, 12, 13, 12, 13};
// Buttons-word bit of each raw byte.
struct RawWord {
  int raw;
  uint32_t bit;
};
constexpr RawWord kWordBits[] = {
    {2, 0x4},     {1, 0x2},    {0, 0x1},     {3, 0x8},     {10, 0x400},   {11, 0x800},
    {6, 0x40},    {9, 0x200},  {8, 0x100},   {7, 0x80},    {12, 0x1000},  {13, 0x2000},
};
// Held bit of each named button control (0 "A" to 12 "DOWN").
constexpr uint32_t kControlBits[13] = {hi::kA,    hi::kB,     hi::kC,    hi::kZ,    hi::kOne,
                                       hi::kTwo,  hi::kPlus,  hi::kHome, hi::kMinus, hi::kLeft,
                                       hi::kRight, hi::kUp,   hi::kDown};

float Unit(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Other errors, such as busy or corrupted samples, do not count as a lost Remote; UpdateInput
// still takes what it can from them.
bool NoRemote(int32_t error) {
  return error == hi::kErrNoController || error == hi::kErrNotFound || error == hi::kErrNoMemory;
}

bool NoNunchuk(uint8_t kind) {
  return kind == 0 || kind == 2 || kind == 251 || kind == 252 || kind == 253 || kind == 255;
}

// Whether a lost Remote or Nunchuk has now lasted long enough to become the
// channel's state; a state already taken does not count again.
bool Lasted(WiiPaddle_K& pad, int32_t state, float dt) {
  // The timer is cleared when a state is taken, or by a good read, which replaces the whole
  // paddle. With dt 0.25 the first call returns false at 0.25 and the second reaches 0.5 and
  // returns true; later calls return false because the state is already set.
  if (pad.Error == state) return false;
  pad.stateTimer += dt;
  if (pad.stateTimer < kDebounce) return false;
  pad.stateTimer = 0.0f;
  pad.Error = state;
  return true;
}

// Raw buttons 6, 7, 8 and 9 of the cross.
constexpr int kRawUp = 6, kRawRight = 7, kRawLeft = 8, kRawDown = 9;
constexpr int kRawB = 1, kRawOne = 3, kRawC = 15;

}  // namespace

void RVInput_K::SetLineRunner(LineRunner runner) { gLineRunner = runner; }

RVInput_K::RVInput_K() { ConsoleSink_K::Get().AddCommand("AddInputDevice", AddInputDevice, "Adds a gamepad."); }

RVInput_K::~RVInput_K() { Shut(); }

bool RVInput_K::Init() {
  InputPlatForm_K::Init();
  // The host's controllers take no allocator of ours and sleep on their own.
  if (!hi::Init()) return false;
  shut_ = false;
  ResetPads();
  // One device exists after start-up; the AddInputDevice command adds more, up to kChannels. A
  // channel without a device is not read.
  AddDevice();
  homeArmed_ = 1;
  InitHomeButtonMgr();
  for (Rumble& r : rumble_) r = Rumble();
  return true;
}

void RVInput_K::Shut() {
  if (shut_) return;
  shut_ = true;
  KillHomeButtonMgr();
  hi::Shut();
}

void RVInput_K::AddDevice() {
  if (devices_.GetSize() >= kChannels) return;
  const long i = devices_.Add(InputDevice_K());
  if (i >= 0) devices_[i].Reset(0);
}

void RVInput_K::MotorOff(int channel) { hi::ControlMotor(channel, false); }

void RVInput_K::ResetPads() {
  pointerTimer_ = -1.0f;
  for (int c = 0; c < kChannels; ++c) {
    MotorOff(c);
    rumble_[c].level = 0;
  }
}

void RVInput_K::ResetPad(short channel) {
  if (channel < 0 || channel >= kChannels) return ReportMisuse(kBadDevice, "ResetPad", channel);
  rumble_[channel].level = 0;
  if (InputDevice_K* d = GetDevice(channel)) d->Reset(d->status);
  MotorOff(channel);
}

void RVInput_K::UpdateInput(float dt) {
  InputPlatForm_K::UpdateInput(dt);
  UpdateHomeButtonMgr(dt);
  hi::BeginFrame();
  hi::Sample samples[hi::kMaxSamples];
  for (int ch = 0; ch < kChannels && ch < devices_.GetSize(); ++ch) {
    InputDevice_K& dev = devices_[ch];
    WiiPaddle_K& pad = kPaddles[ch];
    if (dev.ecoMode && hi::IsDpdEnabled(ch)) {
      hi::EnableDpd(ch, false);
    } else if (!dev.ecoMode && !hi::IsDpdEnabled(ch)) {
      // The countdown starts only when the camera goes from off to on. When it runs out, eco mode
      // is requested again at the end of UpdateInput, and the camera is switched off on a later
      // pass.
      pointerTimer_ = kPointerOn;
      hi::EnableDpd(ch, true);
    }
    const int n = hi::Read(ch, samples, hi::kMaxSamples);

    if (n > 0) {
      bool seen = false;
      for (int i = 0; i < n; ++i) seen = seen || (samples[i].held & hi::kHome);
      // HOME must be seen released before it can open the menu again. Disarming while the menu is
      // up keeps a press still held when it closes from reopening it at once.
      if (IsLaunchHomeButtonMgr()) {
        homeArmed_ = 0;
      } else if (!seen) {
        homeArmed_ = 1;
      } else if (homeArmed_) {
        homeArmed_ = 0;
        LaunchHomeButtonMgr();
      }
    }

    // The test for no samples must come first, since samples[n - 1] would otherwise index before
    // the array.
    if (n == 0 || NoRemote(samples[n - 1].error)) {
      if (Lasted(pad, WiiPaddle_K::kNoRemote, dt)) {
        dev.status = 1;
        dev.kind = 4;
        ResetPad(static_cast<short>(ch));
        dev.buttons = 0;
      }
      // Until the loss has lasted long enough, the device keeps its previous values, so a brief
      // dropout does not release held buttons.
      continue;
    }

    if (NoNunchuk(samples[n - 1].extension)) {
      if (Lasted(pad, WiiPaddle_K::kNoNunchuk, dt)) {
        dev.status = 1;
        dev.kind = 5;
        dev.Reset(1);
        rumble_[ch].level = 0;
        MotorOff(ch);
      }
      // Screens that wait for any button still see one.
      dev.buttons = (samples[0].held & 0x7FFF) ? 0xFFFFFFFFu : 0u;
      continue;
    }

    // A fresh paddle clears Error and stateTimer, which ends any loss being timed and meets the
    // precondition of UpdateWiiPaddle.
    pad = WiiPaddle_K();
    dev.Reset(dev.status);
    bool heldTaken = false, stickTaken = false, pointerTaken = false;
    int nunCount = 0, accCount = 0;
    float nunSum[3] = {0.0f, 0.0f, 0.0f}, accSum[3] = {0.0f, 0.0f, 0.0f};
    // Buttons, stick and pointer each come from the first usable sample met, while accelerations
    // are averaged. A corrupted sample still gives buttons, pointer and Remote acceleration, but
    // nothing from the Nunchuk; a busy one gives buttons only. With two good samples and one
    // corrupted, acc is divided by 3 and nunchukAcc by 2.
    for (int i = n - 1; i >= 0; --i) {
      const hi::Sample& s = samples[i];
      if (!heldTaken && (s.error == hi::kErrNone || s.error == hi::kErrBusy || s.error == hi::kErrCorrupted)) {
        pad.held = s.held;
        heldTaken = true;
      }
      if (s.error == hi::kErrNone) {
        if (!stickTaken) {
          pad.stick[0] = s.stick[0];
          pad.stick[1] = s.stick[1];
          stickTaken = true;
        }
        for (int k = 0; k < 3; ++k) nunSum[k] += s.nunchukAcc[k];
        ++nunCount;
      }
      if (s.error == hi::kErrNone || s.error == hi::kErrCorrupted) {
        if (!pointerTaken && s.pointerValid) {
          pad.pointer[0] = s.pointer[0];
          pad.pointer[1] = s.pointer[1];
          pad.horizon[0] = s.horizon[0];
          pad.horizon[1] = s.horizon[1];
          pad.distance = s.distance;
          pointerTaken = true;
        }
        for (int k = 0; k < 3; ++k) accSum[k] += s.acc[k];
        ++accCount;
      }
    }
    for (int k = 0; k < 3; ++k) {
      // Without a usable sample the count is zero; skipping the division leaves the acceleration
      // at 0.
      if (nunCount) pad.nunchukAcc[k] = nunSum[k] / static_cast<float>(nunCount);
      if (accCount) pad.acc[k] = accSum[k] / static_cast<float>(accCount);
    }
    if (!pointerTaken) pad.pointer[0] = pad.pointer[1] = kPointerUnseen;
    // When no sample had usable buttons, the device stays as the Reset above left it.
    if (heldTaken) UpdateWiiPaddle(static_cast<short>(ch));
    UpdateVibration(ch);
  }
  if (pointerTimer_ > 0.0f) {
    pointerTimer_ -= dt;
    if (pointerTimer_ < 0.0f) SetEcoMode(-1, true);
  }
  for (int ch = 0; ch < devices_.GetSize() && ch < nbPads_; ++ch) FillPadRecord(ch);
}

void RVInput_K::UpdateWiiPaddle(short channel) {
  InputDevice_K* dev = GetDevice(channel);
  if (!dev || channel >= kChannels) return ReportMisuse(kBadDevice, "UpdateWiiPaddle", channel);
  WiiPaddle_K& pad = kPaddles[channel];
  if (pad.Error != WiiPaddle_K::kNoError)
    ExceptionFonc_K("kPaddles[_Slot].Error == WII_PADSTATUS_NOERROR", "RVInput_K", __LINE__, "PAS TRAITE ICI !!!");
  dev->status = 0;
  dev->kind = 4;
  for (const RawBit& b : kRawBits) dev->rawButtons[b.raw] = (pad.held & b.held) ? 255 : 0;
  // Opposite directions cannot both stay set: up wins over down, and left over right. This must
  // precede the stick code below, which relies on it.
  if (dev->rawButtons[kRawUp]) dev->rawButtons[kRawDown] = 0;
  if (dev->rawButtons[kRawLeft]) dev->rawButtons[kRawRight] = 0;

  // The cast drops the fraction, so a stick at 0.5 gives 127. A pressed cross direction then
  // replaces that axis with full deflection, 255 or -255.
  dev->stickX = static_cast<int16_t>(255.0f * pad.stick[0]);
  dev->stickY = static_cast<int16_t>(255.0f * pad.stick[1]);
  dev->axis4 = dev->axis5 = 0;
  if (dev->rawButtons[kRawRight]) dev->stickX = 255;
  if (dev->rawButtons[kRawLeft]) dev->stickX = -255;
  if (dev->rawButtons[kRawUp]) dev->stickY = 255;
  if (dev->rawButtons[kRawDown]) dev->stickY = -255;
  dev->axis3 = static_cast<int16_t>(dev->rawButtons[12] - dev->rawButtons[13]);

  const bool chord = dev->rawButtons[kRawC] && dev->rawButtons[kRawB];
  if (!chord) {
    debugLatch_ = 0;
  } else if ((gCore->ProgramFlags & kDebugChordFlag) && !debugLatch_) {
    debugLatch_ = 1;
    if (gLineRunner) gLineRunner("Source GCUser.tsc");
  }

  GetControls(dev, &pad, true);

  for (int i = 0; i < 14; ++i) dev->logicalButtons[i] = dev->rawButtons[kLogicalFromRaw[i]];
  dev->logicalButtons[14] = dev->logicalButtons[15] = 0;
  dev->buttons = 0;
  // Each bit equals 1 shifted by the raw index, so raw 10 gives 0x400. Raw 14 and 15 (Z and C)
  // have no entry, and pressing only those leaves the word at 0.
  for (const RawWord& w : kWordBits)
    if (dev->rawButtons[w.raw]) dev->buttons |= w.bit;
}

// The data must point to a WiiPaddle_K, as the cast is unchecked. Stick directions are split into
// halves: x at -0.4 gives 0.4 for control 13 and 0 for 14. Pointer axes map -1..1 to 0..1 without
// clamping, so an unseen pointer yields -49999.5.
float RVInput_K::GetControl(InputDevice_K*, long control, void* data, bool) {
  if (!data) return 0.0f;
  const WiiPaddle_K& p = *static_cast<const WiiPaddle_K*>(data);
  if (control >= 0 && control < 13) return (p.held & kControlBits[control]) ? 1.0f : 0.0f;
  switch (control) {
    case 13: return Unit(-p.stick[0]);
    case 14: return Unit(p.stick[0]);
    case 15: return Unit(p.stick[1]);
    case 16: return Unit(-p.stick[1]);
    case 17: case 18: case 19: return p.acc[control - 17];
    case 20: case 21: return (1.0f + p.pointer[control - 20]) * 0.5f;
    case 22: return p.distance;
    case 23: case 24: case 25: return p.nunchukAcc[control - 23];
    default: return 0.0f;
  }
}

void RVInput_K::Vibration(long channel, unsigned char first, unsigned char second) {
  if (channel < 0 || channel >= kChannels) return ReportMisuse(kBadDevice, "Vibration", channel);
  Rumble& r = rumble_[channel];
  if (first <= 127 && second == 0) {
    MotorOff(static_cast<int>(channel));
    r.level = 0;
    return;
  }
  // Any nonzero first value that gets here selects level 30, and only a zero first with a nonzero
  // second selects 60. Asking for the current level returns early, so repeated requests do not
  // restart the pulse.
  const uint8_t level = first != 0 ? 30 : 60;
  if (level == r.level) return;
  hi::ControlMotor(static_cast<int>(channel), true);
  r.level = r.on = level;
  r.off = 0;
}

// The level sets the length of both phases, counted in calls. The on count drops by 3 and the off
// count by 6, each switching at 6 or less. Level 30 therefore switches off on the 9th call and on
// again 5 calls later; level 60 takes 19 and 10. The length of a pulse thus follows the frame
// rate, not dt.
void RVInput_K::UpdateVibration(long channel) {
  if (channel < 0 || channel >= kChannels) return;
  Rumble& r = rumble_[channel];
  if (r.level == 0) return;
  if (r.on != 0) {
    if (r.on <= 6) {
      MotorOff(static_cast<int>(channel));
      r.off = r.level;
      r.on = 0;
    } else {
      r.on = static_cast<uint8_t>(r.on - 3);
    }
  } else if (r.off != 0) {
    if (r.off <= 6) {
      hi::ControlMotor(static_cast<int>(channel), true);
      r.on = r.level;
      r.off = 0;
    } else {
      r.off = static_cast<uint8_t>(r.off - 6);
    }
  }
}

bool RVInput_K::IsButtonPressed(unsigned char index) {
  if (index >= kInputNbButtons) {
    ReportMisuse(kBadButton, "IsButtonPressed", index);
    return false;
  }
  for (long i = 0, n = devices_.GetSize(); i < n; ++i)
    if (devices_[i].rawButtons[index]) return true;
  return false;
}

// A channel out of range or without a device reports 1, the same status a lost Remote gets.
long RVInput_K::GetDeviceStatus(long channel, long) {
  if (channel < 0 || channel >= kChannels) return 1;
  const InputDevice_K* d = GetDevice(channel);
  return d ? d->status : 1;
}

// This also runs for channels whose read was skipped this frame, so during a brief dropout the
// record repeats the last known buttons.
void RVInput_K::FillPadRecord(int channel) {
  const InputDevice_K& d = devices_[channel];
  PadRecord_K& p = pads_[channel];
  p.menu = d.rawButtons[kRawOne] ? 1 : 0;
  p.up = d.rawButtons[kRawUp] ? 1 : 0;
  p.down = d.rawButtons[kRawDown] ? 1 : 0;
  p.left = d.rawButtons[kRawLeft] ? 1 : 0;
  p.right = d.rawButtons[kRawRight] ? 1 : 0;
}
