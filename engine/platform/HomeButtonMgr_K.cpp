/*
 * Runs the console's home menu as a small state machine that the frame's update and draw calls
 * push forward. InitHomeButtonMgr asks for the menu's files, UpdateHomeButtonMgr creates the menu
 * once every request has finished, and LaunchHomeButtonMgr asks for it to open. DrawHomeButtonMgr
 * then enters DrawHomeMenuLoop, which blocks until a choice is made, with movie, streams and sound
 * held around it. A launch refused by the time lock shows a fading icon instead. All state lives
 * in file-level variables, which KillHomeButtonMgr releases or resets so that a later Init can
 * start again.
 */
#include "engine/platform/HomeButtonMgr_K.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/FileHdl_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/platform/AramManager_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "host/gfx/Gfx.h"
#include "host/homemenu/HomeMenu.h"
#include "host/input/Input.h"
#include "host/os/Os.h"
#include "host/syscfg/SysCfg.h"

namespace {

namespace hm = host::homemenu;
namespace hi = host::input;

constexpr long kSoundBytes = 0x80000;
constexpr long kWorkBytes = 0x80000;
constexpr int kNbFiles = 5;
constexpr float kBanTime = 1.5f;
constexpr uint32_t kRendererFlag = 0x20;
constexpr int kIconSide = 56;

// Normal path: kUninit to kLoading in Init, kReady in Update, kLaunch on request, then kRunning,
// kClosed and back to kReady, one step for each DrawHomeButtonMgr call.
enum : int32_t { kUninit = 0, kLoading = 1, kReady = 2, kLaunch = 3, kRunning = 4, kClosed = 5 };

int32_t StateHomeMenuButton = kUninit;
// Set to 0 by a launch and on the return to kReady, then raised by every draw. It therefore runs
// on through kLaunch and kRunning, and the draw that handles kClosed leaves it at 1.
int32_t NbFrameInState = 0;
// Only exactly 0 lets the menu open. A positive value is seconds left and counts down to 0; a
// negative one never counts down and locks until LockHomeButtonMgr sets another value.
float TimeLockedHBM = -1.0f;
// Seconds the icon still has to show; below 0 it is hidden.
float DrawBanIconHBM = -1.0f;
uint32_t SaveMuteState = 0;
uint8_t SavePauseMovieState = 0;
// -1 means no disc error is pending; 0 means the check after the menu closed failed and
// GetHomeButtonMgrDiskError has to keep asking.
int32_t CheckingError = -1;
void* SoundDatas = nullptr;
void* WorkMemory = nullptr;
Material_KHdl HBMUnavailableHdl;
Bitmap_KHdl HBMUnavailableBmp;
// Indexed as in FileName: 0 layout, 1 speaker sounds, 2 messages, 3 configuration, 4 menu sound.
HBMFiles_K TabDatas[6];
// Kept after CreateMenu because DrawHomeMenuLoop creates the menu again from it at each opening.
hm::Info HBMInfo;
bool FilesAsked = false;
// Counts requests, refused ones included. A request made in kUninit goes through Init, which sets
// the count back to 0.
long Launches = 0;
// Each hook may be empty, so each is tested before it is called.
HomeButtonHooks_K Hooks;

// The second memory, when the program has one (the panel reads nothing of
// what it is handed, so a run without it goes on with null buffers).
void* AuxAlloc(long size) { return dynamic_cast<AramManager_K*>(gCore->XRamMgr) ? AramManager_Alloc(size) : nullptr; }
void AuxFree(void* p) {
  if (p && dynamic_cast<AramManager_K*>(gCore->XRamMgr)) AramManager_Free(p);
}

// The unavailable-menu icon, BGRA: a house in a white disc under a red bar.
unsigned char DataHomeButtonUnavailable[kIconSide * kIconSide * 4];

// Paints in layers, each overwriting the one before: disc, house, then bar and ring. Pixels more
// than 27 from the centre keep alpha 0, so the corners stay transparent. For a side of 56 the
// centre is 27.5, between two pixels, which keeps the disc symmetrical.
void MakeIconImage() {
  const float c = (kIconSide - 1) / 2.0f;
  for (int y = 0; y < kIconSide; ++y)
    for (int x = 0; x < kIconSide; ++x) {
      unsigned char* p = DataHomeButtonUnavailable + 4 * (y * kIconSide + x);
      const float dx = static_cast<float>(x) - c, dy = static_cast<float>(y) - c;
      const float r = std::sqrt(dx * dx + dy * dy);
      unsigned char b = 0, g = 0, red = 0, a = 0;
      if (r <= 27.0f) b = g = red = 255, a = 255;
      // The house: a roof and a square.
      const bool roof = dy >= -16.0f && dy <= -2.0f && std::fabs(dx) <= (dy + 16.0f) * 1.1f;
      const bool body = dy > -2.0f && dy <= 14.0f && std::fabs(dx) <= 11.0f;
      if (roof || body) b = 200, g = 120, red = 40;
      // The bar, top right to bottom left, and the red ring.
      if ((std::fabs(dx + dy) <= 4.5f && r <= 25.0f) || (r <= 27.0f && r >= 22.5f)) b = 20, g = 20, red = 220;
      p[0] = b, p[1] = g, p[2] = red, p[3] = a;
    }
}

// Returns the layout path and, through infoLanguage, the number the menu is told. Both fall back
// to 0 together for a language outside 0 to 6, so the layout and the text language cannot
// disagree.
const char* LayoutFile(int language, int* infoLanguage) {
  static const char* const kLayouts[] = {
      "./HBMDatas/homeBtn.arc",     "./HBMDatas/homeBtn_ENG.arc", "./HBMDatas/homeBtn_GER.arc",
      "./HBMDatas/homeBtn_FRA.arc", "./HBMDatas/homeBtn_SPA.arc", "./HBMDatas/homeBtn_ITA.arc",
      "./HBMDatas/homeBtn_NED.arc",
  };
  if (language < 0 || language > 6) {
    *infoLanguage = 0;
    return kLayouts[0];
  }
  *infoLanguage = language;
  return kLayouts[language];
}

const char* FileName(int i) {
  int language = 0;
  switch (i) {
    case 0: return LayoutFile(host::syscfg::GetLanguage(), &language);
    case 1: return "./HBMDatas/SpeakerSe.arc";
    case 2: return "./HBMDatas/home_nosave.csv";
    case 3: return "./HBMDatas/config.txt";
    default: return "./HBMDatas/HomeButtonSe.brsar";
  }
}

// The files are optional on this host (the panel reads none of them): one
// not on the disc counts as done without a word, and so does every file
// when there is no stream service.
void AskFiles() {
  // One request per file until Init or Kill clears the flag; asking twice would open the same
  // TabDatas entry again.
  if (FilesAsked) return;
  FilesAsked = true;
  for (int i = 0; i < kNbFiles; ++i) {
    HBMFiles_K& f = TabDatas[i];
    if (!gCore->StreamMgr || !FileHdl_K::DoFileExists(FileName(i)) || !gCore->StreamMgr->Open(FileName(i), &f))
      f.done = 1;
  }
}

void MakeIcon() {
  // Update calls this every frame, so the icon is still made if the class manager did not exist
  // yet at Init. Once the material handle is valid the call costs nothing.
  if (HBMUnavailableHdl.IsValid() || !gCore->ClassMgr) return;
  MakeIconImage();
  HBMUnavailableHdl = gCore->ClassMgr->NewObject(Name_K("Material_K"), Name_K("HBMUnavailable"));
  HBMUnavailableBmp = gCore->ClassMgr->NewObject(Name_K("Bitmap_K"), Name_K("HBMUnavailableBmp"));
  Material_K* m = HBMUnavailableHdl.GetPtr();
  Bitmap_K* b = HBMUnavailableBmp.GetPtr();
  if (!m || !b || !b->InitBmap(kIconSide, kIconSide, Bitmap_K::FMT_BGRA, DataHomeButtonUnavailable, nullptr)) return;
  b->SetTransparency(1);
  m->SetBitmap(HBMUnavailableBmp, 0);
  m->SetRenderFlags(m->GetRenderFlags() | Material_K::RF_CLAMP_S | Material_K::RF_CLAMP_T | Material_K::RF_BLENDED);
  m->Changed();
}

// Done means finished, not loaded: a missing or failed file also sets it, so it cannot hold the
// menu in kLoading.
bool AllFilesDone() {
  for (int i = 0; i < kNbFiles; ++i)
    if (!TabDatas[i].done) return false;
  return true;
}

void CreateMenu() {
  HBMInfo = hm::Info();
  int language = 0;
  LayoutFile(host::syscfg::GetLanguage(), &language);
  HBMInfo.layout = TabDatas[0].data;
  HBMInfo.sound = TabDatas[1].data;
  HBMInfo.messages = TabDatas[2].data;
  HBMInfo.config = TabDatas[3].data;
  HBMInfo.configSize = TabDatas[3].size;
  // The work buffer is reused if it is already there; only KillHomeButtonMgr gives it back.
  if (!WorkMemory) WorkMemory = AuxAlloc(kWorkBytes);
  HBMInfo.memory = WorkMemory;
  HBMInfo.memorySize = kWorkBytes;
  HBMInfo.soundCallback = SoundCallback;
  HBMInfo.language = language;
  HBMInfo.scale[0] = 1.0f;
  HBMInfo.scale[1] = 1.3684210f;
  HBMInfo.scale[2] = 1.0f;
  hm::Create(HBMInfo);
}

void SetState(int32_t s) { StateHomeMenuButton = s; }

GCRenderer_K* Renderer() { return dynamic_cast<GCRenderer_K*>(gCore->MainRdr); }

// A frame of black on the screen (the video output blanked for a retrace).
void BlackFrame() {
  if (!gCore->MainRdr) return;
  gCore->MainRdr->BeginRender();
  gCore->MainRdr->EndRender(0.01666f);
}

bool PowerPressed() { return Hooks.PowerPressed && Hooks.PowerPressed(); }

}  // namespace

void SetHomeButtonMgrHooks(const HomeButtonHooks_K& hooks) { Hooks = hooks; }

void HBMFiles_K::Opened(long error, long fileSize, long) {
  // Every path that ends without a read under way must set done and close the stream, or
  // AllFilesDone would wait for ever.
  if (error) {
    done = 1;
    if (gCore->StreamMgr) gCore->StreamMgr->Close(this, true);
    return;
  }
  size = static_cast<uint32_t>(fileSize);
  // The buffer is rounded up to a multiple of 32 bytes, while size keeps the real length: a file
  // of 100 bytes gets (100 + 31) & ~31 = 128.
  data = static_cast<unsigned char*>(AuxAlloc((fileSize + 31) & ~31L));
  if (!data || !gCore->StreamMgr || !gCore->StreamMgr->Read(data, 0, fileSize, this, 0)) {
    done = 1;
    if (gCore->StreamMgr) gCore->StreamMgr->Close(this, true);
  }
}

void HBMFiles_K::Readed(long error, long, long) {
  if (!error) loaded = 1;
  done = 1;
  if (gCore->StreamMgr) gCore->StreamMgr->Close(this, true);
}

void InitHomeButtonMgr() {
  Launches = 0;
  // Past this point only a start from kUninit goes on, so calling Init again while the menu is
  // loading or running does not disturb it.
  if (StateHomeMenuButton != kUninit) return;
  for (HBMFiles_K& f : TabDatas) {
    f.size = 0;
    f.loaded = f.done = 0;
  }
  FilesAsked = false;
  AskFiles();
  if (!SoundDatas) SoundDatas = AuxAlloc(kSoundBytes);
  CheckingError = -1;
  SaveMuteState = 0;
  SavePauseMovieState = 0;
  MakeIcon();
  SetState(kLoading);
}

void UpdateHomeButtonMgr(float dt) {
  MakeIcon();
  if (gCore->ClassMgr && HBMUnavailableHdl.IsValid()) {
    // Done on every update and ahead of the lock's early return, so a locked menu still marks its
    // icon's handles.
    gCore->ClassMgr->MarkHandles(HBMUnavailableHdl);
    gCore->ClassMgr->MarkHandles(HBMUnavailableBmp);
  }
  // Also ahead of the early return, so the icon runs out while the lock is still counting. It
  // stops at the first value below 0, which is what hides it.
  if (DrawBanIconHBM >= 0.0f) DrawBanIconHBM -= dt;
  if (TimeLockedHBM > 0.0f) {
    TimeLockedHBM = std::max(0.0f, TimeLockedHBM - dt);
    // The lock delays loading too: kLoading cannot become kReady in an update that counted it
    // down, even the one that reaches 0.
    return;
  }
  if (StateHomeMenuButton == kLoading && AllFilesDone()) {
    CreateMenu();
    SetState(kReady);
  }
}

void LaunchHomeButtonMgr() {
  ++Launches;
  // This request only starts the loading and is not remembered; the menu needs another one once it
  // is ready.
  if (StateHomeMenuButton == kUninit) {
    InitHomeButtonMgr();
    return;
  }
  // A showing icon refuses the launch as well, even if the lock has ended meanwhile. While files
  // are still loading an unlocked request does nothing.
  if (TimeLockedHBM != 0.0f || DrawBanIconHBM >= 0.0f) {
    // The icon is shown only when it is not showing already.
    if (DrawBanIconHBM < 0.0f) DrawBanIconHBM = kBanTime;
    return;
  }
  if (StateHomeMenuButton == kReady) {
    SetState(kLaunch);
    NbFrameInState = 0;
  }
}

bool IsLaunchHomeButtonMgr() {
  // kClosed counts as launched, so callers see the menu as active until the draw after it has
  // closed.
  return StateHomeMenuButton == kLaunch || StateHomeMenuButton == kRunning || StateHomeMenuButton == kClosed;
}

void LockHomeButtonMgr(float seconds) { TimeLockedHBM = seconds; }

void DrawHomeButtonMgr() {
  switch (StateHomeMenuButton) {
    case kLaunch:
      SetState(kRunning);
      break;
    case kRunning: {
      // The flag marks a movie paused here, so that only such a movie is resumed later, and it is
      // not paused twice if it is still held from an earlier opening.
      if (gCore->MovieMgr && gCore->MovieMgr->IsPlaying() && !SavePauseMovieState) {
        gCore->MovieMgr->Pause(true);
        SavePauseMovieState = 1;
      }
      if (gCore->StreamMgr) gCore->StreamMgr->Suspend();
      if (gCore->SoundMgr) {
        // The old mask is read before all four low bits are set, and put back after the loop. The
        // sound manager is updated once by hand because the blocking loop does not update it.
        SaveMuteState = gCore->SoundMgr->GetMuteState();
        gCore->SoundMgr->SetMuteState(15);
        gCore->SoundMgr->Update(0.0166666f);
      }
      DrawHomeMenuLoop(host::syscfg::GetAspectRatio() == host::syscfg::kAspect16x9);
      // A choice that handed the console over has shut these down.
      if (gCore->StreamMgr) gCore->StreamMgr->Resume();
      BlackFrame();
      BlackFrame();
      if (gCore->SoundMgr) gCore->SoundMgr->SetMuteState(SaveMuteState);
      SetState(kClosed);
      break;
    }
    case kClosed:
      // On a failed check the movie stays paused: the default case resumes it only at -1,
      // otherwise GetHomeButtonMgrDiskError does so once the disc answers 0.
      CheckingError = FileHdl_K::CheckDisk(false) == 0 ? -1 : 0;
      SetState(kReady);
      NbFrameInState = 0;
      break;
    default:
      if (SavePauseMovieState && CheckingError == -1) {
        if (gCore->MovieMgr) gCore->MovieMgr->Pause(false);
        SavePauseMovieState = 0;
      }
      break;
  }
  ++NbFrameInState;
}

// Moves the cursor one step for the pressed cross and tells whether a direction was given.
// Opposite directions together, such as up and down, match no case and return false. With a null
// pos it only answers the question.
bool calcDigitalCursorPos(unsigned long buttons, Vec2* pos) {
  constexpr unsigned long kUp = 0x1, kLeft = 0x2, kDown = 0x4000, kRight = 0x8000;
  // The diagonal step is the straight one divided by the square root of 2 (0.03515625 / 1.41421 =
  // 0.024859), so the cursor moves equally fast in all eight directions.
  constexpr float kStep = 0.03515625f, kDiagonal = 0.024858983f;
  float dx = 0.0f, dy = 0.0f;
  switch (buttons & (kUp | kLeft | kDown | kRight)) {
    case kUp: dy = -kStep; break;
    case kDown: dy = kStep; break;
    case kLeft: dx = -kStep; break;
    case kRight: dx = kStep; break;
    case kUp | kLeft: dx = -kDiagonal, dy = -kDiagonal; break;
    case kUp | kRight: dx = kDiagonal, dy = -kDiagonal; break;
    case kDown | kLeft: dx = -kDiagonal, dy = kDiagonal; break;
    case kDown | kRight: dx = kDiagonal, dy = kDiagonal; break;
    default: return false;
  }
  if (!pos) return true;
  // Positions stay within -1 to 1, with y growing downwards: up from y = -0.99 would give -1.025
  // and stops at -1.
  pos->x = std::clamp(pos->x + dx, -1.0f, 1.0f);
  pos->y = std::clamp(pos->y + dy, -1.0f, 1.0f);
  return true;
}

void DrawHomeMenuLoop(bool wide) {
  // 1. Input: the pointer cameras on, rumble off, the cursors forgotten.
  if (gCore->InputMgr) gCore->InputMgr->SetEcoMode(-1, true);
  for (int ch = 0; ch < hi::kChannels; ++ch) {
    hi::EnableDpd(ch, true);
    hi::ControlMotor(ch, false);
  }
  // Outside the loop so that a cursor keeps its place through passes without a new position; pads
  // is built afresh in each pass, so a controller that gives no sample is simply not in use.
  Vec2 cursors[hm::kNbControllers];
  // 2. The menu made anew with its sound.
  hm::Delete();
  hm::Create(HBMInfo);
  hm::Init();
  hm::SetAdjustFlag(true);
  hm::CreateMemorySound(TabDatas[4].data, SoundDatas, kSoundBytes);
  // 3. Laid out for the screen; the renderer's flag 0x20 on meanwhile.
  hm::SetAdjustFlag(wide);
  hm::Init();
  Renderer_K* rdr = gCore->MainRdr;
  // Remembered so that the flag is left at the end as it was found.
  const bool hadFlag = rdr && rdr->IsEffectFlag(kRendererFlag);
  if (rdr) rdr->EnableEffectFlag(kRendererFlag);
  int r = hm::kOpen;
  for (long pass = 0;; ++pass) {
    // The console's buttons: a reset or a power press fades the menu out.
    host::os::NotifyFrame();
    if ((Hooks.ResetPressed && Hooks.ResetPressed()) || PowerPressed()) hm::StartBlackOut();
    hi::BeginFrame();
    hm::Controller pads[hm::kNbControllers];
    for (int ch = 0; ch < hm::kNbControllers; ++ch) {
      hi::Sample samples[hi::kMaxSamples];
      const int n = hi::Read(ch, samples, hi::kMaxSamples);
      if (n <= 0) continue;
      const hi::Sample& s = samples[n - 1];
      const int32_t e = s.error;
      // Any other code is treated like a missing controller for this pass.
      if (!(e == 0 || e == -2 || e == -3 || e == -4 || e == -7)) continue;
      hm::Controller& c = pads[ch];
      c.use = true;
      c.held = s.held;
      c.classic = s.extension == hi::kExtClassic;
      Vec2& cursor = cursors[ch];
      bool moved = false;
      if (c.classic) {
        // The Classic Controller's cross in its own bits.
        unsigned long digital = 0;
        if (s.held & hi::kUp) digital |= 0x1;
        if (s.held & hi::kLeft) digital |= 0x2;
        if (s.held & hi::kDown) digital |= 0x4000;
        if (s.held & hi::kRight) digital |= 0x8000;
        moved = calcDigitalCursorPos(digital, &cursor);
        if (s.stick[0] != 0.0f || s.stick[1] != 0.0f) {
          cursor.x = std::clamp(cursor.x + std::clamp(s.stick[0], -1.0f, 1.0f), -1.0f, 1.0f);
          // The stick's y is subtracted because the cursor's y grows downwards. The whole
          // deflection is added in each pass: from 0, a stick held at 0.5 to the right gives 0.5,
          // then 1.
          cursor.y = std::clamp(cursor.y - std::clamp(s.stick[1], -1.0f, 1.0f), -1.0f, 1.0f);
          moved = true;
        }
      }
      // The pointer counts only if neither cross nor stick moved the cursor; without a valid
      // pointer the last position stays.
      if (!moved && s.pointerValid) cursor = Vec2{s.pointer[0], s.pointer[1]};
      c.x = cursor.x;
      c.y = cursor.y;
    }
    // Every 30th pass, first at pass 29. The result is not used here; the kClosed state checks
    // again.
    if (pass % 30 == 29) FileHdl_K::CheckDisk(false);
    r = hm::Calc(pads);
    // Calc stays negative while the menu is open; the first value of 0 or more is the choice and
    // ends the loop before another picture is drawn.
    if (r >= 0) break;
    hm::UpdateSound();
    GCRenderer_K* gc = Renderer();
    // Without a device nothing is drawn, but input and Calc go on, so the loop can still end.
    if (!gc || !gc->GetDevice()) continue;
    gc->BeginRender();
    hm::Draw(*gc->GetDevice());
    gc->GetDevice()->DrawDone();
    gc->EndRender(0.01666f);
  }
  // Tested before the menu's result, so a power press wins over whatever was chosen.
  if (PowerPressed()) {
    if (Hooks.EndFrame) Hooks.EndFrame();
  } else if (r == hm::kSystemMenu) {
    if (Hooks.ReturnToMenu) Hooks.ReturnToMenu();
    if (Hooks.EndFrame) Hooks.EndFrame();
  } else if (r == hm::kReset) {
    if (Hooks.Reset) Hooks.Reset();
    if (Hooks.EndFrame) Hooks.EndFrame();
  }
  hm::DeleteSound();
  hm::UpdateSound();
  // The renderer is fetched again rather than taken from rdr, because a hook called above may have
  // shut it down.
  if (Renderer_K* now = gCore->MainRdr) {
    if (hadFlag)
      now->EnableEffectFlag(kRendererFlag);
    else
      now->DisableEffectFlag(kRendererFlag);
  }
}

long GetHomeButtonMgrDiskError() {
  // Costs no disc access unless an error is pending. While one is, each call checks again, and the
  // first 0 clears it and resumes the movie paused for the menu.
  if (CheckingError == -1) return 0;
  const long code = FileHdl_K::CheckDisk(false);
  if (code == 0) {
    CheckingError = -1;
    if (SavePauseMovieState && gCore->MovieMgr) gCore->MovieMgr->Pause(false);
    SavePauseMovieState = 0;
  }
  return code;
}

void KillHomeButtonMgr() {
  // The menu goes first, since it was handed the buffers freed below.
  hm::Delete();
  for (HBMFiles_K& f : TabDatas) {
    f.loaded = 0;
    f.done = 0;
    AuxFree(f.data);
    f.data = nullptr;
    f.size = 0;
  }
  AuxFree(WorkMemory);
  WorkMemory = nullptr;
  AuxFree(SoundDatas);
  SoundDatas = nullptr;
  HBMUnavailableHdl = Material_KHdl();
  HBMUnavailableBmp = Bitmap_KHdl();
  // Back to the open-ended lock: after a new Init the menu opens only once LockHomeButtonMgr has
  // been called.
  TimeLockedHBM = -1.0f;
  DrawBanIconHBM = -1.0f;
  FilesAsked = false;
  SetState(kUninit);
}

// t is the time left, from 1.5 down to 0: a fade in over the first 0.2 seconds, full for 1.1, then
// a fade out. At 1.4 and at 0.1 alike the result is 0.5.
float BanIconAlpha(float t) {
  if (t > 1.3f) return 5.0f * (1.5f - t);
  if (t > 0.2f) return 1.0f;
  return 5.0f * t;
}

void DrawBanIcon(const DrawInfo_K&) {
  Material_K* m = HBMUnavailableHdl.GetPtr();
  Renderer_K* r = gCore->MainRdr;
  if (!m || !r || DrawBanIconHBM < 0.0f) return;
  // A 16:9 screen stretches the picture sideways by 4/3, so the width becomes 56 * 0.75 = 42 and
  // the icon still looks round.
  const float w = host::syscfg::GetAspectRatio() == host::syscfg::kAspect16x9 ? 56.0f * 0.75f : 56.0f;
  const Vec2f points[4] = {Vec2f(32, 32), Vec2f(32 + w, 32), Vec2f(32 + w, 88), Vec2f(32, 88)};
  const Vec3f grey[4] = {Vec3f(0.5f, 0.5f, 0.5f), Vec3f(0.5f, 0.5f, 0.5f), Vec3f(0.5f, 0.5f, 0.5f),
                         Vec3f(0.5f, 0.5f, 0.5f)};
  const Vec2f uv[4] = {Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 1), Vec2f(0, 1)};
  r->SetActiveMaterial(m);
  r->Draw2DQuad(points, grey, uv, 0.05f, BanIconAlpha(DrawBanIconHBM));
}

int SoundCallback(int a, int b) {
  host::os::Report("SoundCallback: %d, %d\n", a, b);
  return 0;
}

HomeButtonMgrState_K GetHomeButtonMgrState() {
  HomeButtonMgrState_K s;
  s.state = StateHomeMenuButton;
  s.framesInState = NbFrameInState;
  s.timeLocked = TimeLockedHBM;
  s.banIcon = DrawBanIconHBM;
  s.savedMute = SaveMuteState;
  s.pausedMovie = SavePauseMovieState != 0;
  s.checkingError = CheckingError;
  s.soundDatas = SoundDatas != nullptr;
  // May stay below kNbFiles even in kReady, since missing and failed files are done without being
  // loaded.
  for (int i = 0; i < kNbFiles; ++i) s.filesLoaded += TabDatas[i].loaded;
  return s;
}

long GetHomeButtonMgrLaunches() { return Launches; }
