/*
 * Turns the state of input devices into named actions with press, release, hold and repeat.
 * GetControls fills a device's control values from the remap table, and UpdateInput then lets the
 * actions of each running context read them, so the controls must be filled first for an action to
 * see this frame's input. Contexts start as copies of templates: SetActionContext makes an
 * inactive copy bound to a device, and UseActionContext switches it on in place of another.
 * Lookups with a bad index do not fail hard: they report once and return null, -1 or a resting
 * object.
 */
#include "engine/platform/InputPlatForm_K.h"

#include <cmath>

#include "engine/core/ConsoleSink_K.h"

// A name's place is its control number, 2 * pair + position: HOME, second in pair 3, is control 7.
// Reordering the table renumbers the controls.
const Name_K InputButtonName[kInputNbNamePairs][2] = {
    {"A", "B"},
    {"C", "Z"},
    {"1", "2"},
    {"PLUS", "HOME"},
    {"MINUS", "LEFT"},
    {"RIGHT", "UP"},
    {"DOWN", "ANALOG_LEFT"},
    {"ANALOG_RIGHT", "ANALOG_UP"},
    {"ANALOG_DOWN", "ANALOG_RACC_X"},
    {"ANALOG_RACC_Y", "ANALOG_RACC_Z"},
    {"ANALOG_RPOINT_X", "ANALOG_RPOINT_Y"},
    {"ANALOG_RDIST", "ANALOG_LACC_X"},
    {"ANALOG_LACC_Y", "ANALOG_LACC_Z"},
};

long InputControlIndex(Name_K name) {
  for (long pair = 0; pair < kInputNbNamePairs; ++pair)
    for (long k = 0; k < 2; ++k)
      if (InputButtonName[pair][k] == name) return 2 * pair + k;
  return -1;
}

// The kind is saved first because the assignment puts every field back to its default.
void InputDevice_K::Reset(int32_t newStatus) {
  const int32_t keptKind = kind;
  *this = InputDevice_K();
  status = newStatus;
  kind = keptKind;
}

namespace {

constexpr float kSmoothingStep = 0.033f;
constexpr float kEpsilon = 0.000001f;

// Closes a share of the gap that depends on elapsed time, not on the number of frames. With base
// 2, a dt of 0.033 covers half the gap and 0.066 three quarters, the same as two steps of 0.033.
float Smoothed(float from, float to, float base, float dt) {
  return from + (to - from) * (1.0f - 1.0f / std::pow(base, dt / kSmoothingStep));
}

}  // namespace

void InputAction_K::Update(float dt, InputPlatForm_K& input) {
  // The two edge flags last one update; they are cleared even when the action has no device and
  // nothing else changes.
  justPressed = 0;
  justReleased = 0;
  if (device < 0 && !forced) return;
  if (forced || forcedOnce) {
    // Here and below, pressed is decided on the unsmoothed value, so smoothing does not delay a
    // press. forcedOnce is used up by this update, while forced stays in effect.
    pressed = forcedValue > pressThreshold;
    forcedOnce = 0;
    value = std::fabs(forcedValue - value) < kEpsilon ? forcedValue : Smoothed(value, forcedValue, smoothingBase, dt);
  } else {
    const InputDevice_K& d = input.DeviceForAction(device);
    // A control number out of range, such as the -1 of an unknown name, reads as 0.
    const bool known = control >= 0 && control < kInputNbControls;
    const float raw = known ? d.controls[control].value : 0.0f;
    const bool smooth = known && d.controls[control].smoothed;
    pressed = raw > pressThreshold;
    const float previous = value;
    value = raw;
    if (smooth && std::fabs(raw - previous) >= kEpsilon) {
      value = Smoothed(previous, raw, smoothingBase, dt);
    } else if (!smooth && rescale) {
      // With a range of 0.2 to 0.8, a raw 0.5 gives 0.3 / 0.6 = 0.5. Testing the high bound first
      // means that equal bounds never reach the division.
      if (raw >= rangeHigh)
        value = 1.0f;
      else if (raw < rangeLow)
        value = 0.0f;
      else
        value = (raw - rangeLow) / (rangeHigh - rangeLow);
    }
  }
  // Squaring gives finer control near rest: 0.5 becomes 0.25. The press was already decided above
  // and is not affected.
  if (response == 0) value *= value;
  timeSincePress += dt;
  timeSinceRelease += dt;
  if (!autoRepeat) {
    if (wasPressed && !pressed) {
      justReleased = 1;
      timeSinceRelease = 0.0f;
    } else if (!wasPressed && pressed) {
      justPressed = 1;
      timeSincePress = 0.0f;
    }
    holdTime = pressed ? holdTime + dt : 0.0f;
    wasPressed = pressed;
    return;
  }
  // While the button is held, pressed is let through for one update per repeat and cleared in
  // between. With firstRepeatDelay 0.5, repeatPeriod 0.2 and dt 0.3, the press counts at once, the
  // next update (0.2 left) gives 0, and the one after (-0.1) fires again. The edge flags and
  // holdTime are not driven in this mode.
  if (pressed && wasPressed) {
    repeatCountdown -= dt;
    if (repeatCountdown < 0.0f) {
      timeSincePress = 0.0f;
      repeatCountdown = repeatPeriod;
      repeatFired = 1;
    } else {
      if (repeatFired) {
        timeSinceRelease = 0.0f;
        repeatFired = 0;
      }
      pressed = 0;
    }
    // Keeps the button's real state, since pressed may just have been cleared; without it the next
    // update would take the hold for a new press.
    wasPressed = 1;
  } else if (pressed) {
    repeatCountdown = firstRepeatDelay;
    timeSincePress = 0.0f;
    repeatFired = 1;
    wasPressed = 1;
  } else {
    repeatFired = 0;
    repeatCountdown = 0.0f;
    timeSincePress = 0.0f;
    wasPressed = 0;
  }
}

// The id carries the template's slot in its high half: the third action of template 2 is 0x20002.
// -1 means that the action could not be added.
long InputActionContext_K::AddAction(long control) {
  InputAction_K a;
  a.device = device;
  a.control = static_cast<int32_t>(control);
  const long index = actions.Add(a);
  return index < 0 ? -1 : index + idBase;
}

// Only the low half is looked at, so an id obtained from a template also works on the contexts
// copied from it. Nothing checks that the id belongs to this template.
InputAction_K* InputActionContext_K::GetAction(long id) {
  const long index = id & 0xFFFF;
  return index < actions.GetSize() ? &actions[index] : nullptr;
}

void InputActionContext_K::Update(float dt, InputPlatForm_K& input) {
  if (!active) return;
  for (long i = 0, n = actions.GetSize(); i < n; ++i) actions[i].Update(dt, input);
}

InputPlatForm_K::InputPlatForm_K() {
  // The callback captures nothing and looks the manager up when it runs, so it does nothing if
  // there is none by then.
  HandleManager_K::SetStage(HandleManager_K::kShrinkInput, [] {
    if (gCore->InputMgr) gCore->InputMgr->Minimize();
  });
}

bool InputPlatForm_K::Init() {
  paused = false;
  remaps_.SetSize(kInputNbControls, false);
  for (long i = 0; i < kInputNbControls; ++i) remaps_[i] = ButtonRemap_K();
  return true;
}

void InputPlatForm_K::Minimize() {
  devices_.Minimize();
  remaps_.Minimize();
  templates_.Minimize();
  contexts_.Minimize();
}

void InputPlatForm_K::AddDevice() {
  const long i = devices_.Add(InputDevice_K());
  if (i >= 0) devices_[i].Reset(1);
}

void InputPlatForm_K::ResetPads() {
  // The status is passed by value, so it survives the reset that overwrites the device.
  for (long i = 0, n = devices_.GetSize(); i < n; ++i) devices_[i].Reset(devices_[i].status);
}

void InputPlatForm_K::UpdateInput(float dt) {
  for (long slot = contexts_.FindFirst(); slot >= 0; slot = contexts_.FindNext(slot)) {
    InputActionContext_K& c = contexts_[slot];
    if (!paused || c.runsWhilePaused) c.Update(dt, *this);
  }
}

bool InputPlatForm_K::IsAnyButton(unsigned long mask) {
  for (long i = 0, n = devices_.GetSize(); i < n; ++i)
    if (devices_[i].buttons & mask) return true;
  return false;
}

// An unknown name is stored as -1, which GetControls skips; that is also how a remap is left
// unbound.
void InputPlatForm_K::SetControl(long remap, Name_K first, Name_K second) {
  if (remap < 0 || remap >= remaps_.GetSize()) return ReportMisuse(kBadRemap, "SetControl", remap);
  remaps_[remap].first = static_cast<int32_t>(InputControlIndex(first));
  remaps_[remap].second = static_cast<int32_t>(InputControlIndex(second));
}

void InputPlatForm_K::SetControlMode(long remap, bool mode) {
  if (remap < 0 || remap >= remaps_.GetSize()) return ReportMisuse(kBadRemap, "SetControlMode", remap);
  remaps_[remap].mode = mode ? 1 : 0;
}

// A negative device means all of them.
void InputPlatForm_K::SetEcoMode(long device, bool eco) {
  if (device < 0) {
    for (long i = 0, n = devices_.GetSize(); i < n; ++i) devices_[i].ecoMode = eco ? 1 : 0;
  } else if (InputDevice_K* d = GetDevice(device)) {
    d->ecoMode = eco ? 1 : 0;
  } else {
    ReportMisuse(kBadDevice, "SetEcoMode", device);
  }
}

// Two controls on one remap add up: 0.7 and 0.6 make 1.3, held to 1.0 unless raw is asked for. A
// remap with both at -1 writes 0.
void InputPlatForm_K::GetControls(InputDevice_K* device, void* data, bool raw) {
  for (long i = 0, n = remaps_.GetSize(); i < n && i < kInputNbControls; ++i) {
    const ButtonRemap_K& r = remaps_[i];
    float sum = 0.0f;
    if (r.first >= 0) sum += GetControl(device, r.first, data, r.mode != 0);
    if (r.second >= 0) sum += GetControl(device, r.second, data, r.mode != 0);
    if (!raw) sum = sum < -1.0f ? -1.0f : (sum > 1.0f ? 1.0f : sum);
    device->controls[i].value = sum;
  }
}

long InputPlatForm_K::AddContextTemplate() {
  const long slot = templates_.Add(InputActionContext_K());
  // Leaves 16 bits for the action's index: slot 3 starts at 0x30000.
  if (slot >= 0) templates_[slot].idBase = static_cast<int32_t>(slot << 16);
  return slot;
}

InputActionContext_K* InputPlatForm_K::GetContextTemplate(long slot) {
  return templates_.IsUsed(slot) ? &templates_[slot] : nullptr;
}

long InputPlatForm_K::SetActionContext(long templateSlot, long device) {
  if (!templates_.IsUsed(templateSlot)) {
    ReportMisuse(kBadTemplate, "SetActionContext", templateSlot);
    return -1;
  }
  const long slot = contexts_.Add(templates_[templateSlot]);
  if (slot < 0) return -1;
  InputActionContext_K& c = contexts_[slot];
  c.device = static_cast<int32_t>(device);
  c.active = 0;
  for (long i = 0, n = c.actions.GetSize(); i < n; ++i) c.actions[i].device = static_cast<int32_t>(device);
  return slot;
}

// The previous context is switched off before the new one is switched on, so passing the same one
// twice leaves it running. A bad previous is reported but does not stop the switch.
long InputPlatForm_K::UseActionContext(long context, long previous, long device) {
  if (!contexts_.IsUsed(context)) {
    ReportMisuse(kBadContext, "UseActionContext", context);
    return -1;
  }
  InputActionContext_K& c = contexts_[context];
  c.device = static_cast<int32_t>(device);
  if (previous >= 0) {
    if (contexts_.IsUsed(previous))
      contexts_[previous].active = 0;
    else
      ReportMisuse(kBadContext, "UseActionContext", previous);
  }
  c.active = 1;
  for (long i = 0, n = c.actions.GetSize(); i < n; ++i) c.actions[i].device = static_cast<int32_t>(device);
  return context;
}

void InputPlatForm_K::ReleaseActionContext(long context) { contexts_.Remove(context); }

InputActionContext_K* InputPlatForm_K::GetContext(long context) {
  return contexts_.IsUsed(context) ? &contexts_[context] : nullptr;
}

// Failed lookups share one object that is reset each time, so the reference should be used at once
// and not kept.
InputAction_K& InputPlatForm_K::GetInputAction(long context, long id) {
  if (InputActionContext_K* c = GetContext(context)) {
    if (InputAction_K* a = c->GetAction(id)) return *a;
    ReportMisuse(kBadAction, "GetInputAction", id);
  } else {
    ReportMisuse(kBadContext, "GetInputAction", context);
  }
  // Whatever the caller wrote into the last one is gone.
  static InputAction_K none;
  none.Reset();
  return none;
}

// A missing device reads as one at rest, so its actions see their controls as released.
const InputDevice_K& InputPlatForm_K::DeviceForAction(long i) {
  if (const InputDevice_K* d = GetDevice(i)) return *d;
  ReportMisuse(kBadDevice, "InputAction_K::Update", i);
  static const InputDevice_K resting;
  return resting;
}

// Each kind of misuse has its own bit in reported_, so a second bad index of the same kind stays
// silent even from another operation.
void InputPlatForm_K::ReportMisuse(Misuse what, const char* operation, long index) {
  if (reported_ & what) return;
  reported_ |= what;
  ConsoleSink_K::PrintErrorString(0, "%s: index %ld names nothing (reported once)", operation, index);
}
