/*
 * Runs one frame of the program and switches its pause state. A frame updates input, scripts, the
 * game, manipulators, effects and sound in that order, draws, then measures the step for the next
 * frame before the console and the housekeeping managers run. The step lives in gFrameDt between
 * calls. Pausing takes effect at once through a flag in each manager, while unpausing is only
 * requested and carried out near the end of a full frame.
 */
#include <cstring>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/core/VolatileMgr_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/platform/ScriptInputManager_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/EffectManager_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/platform/SaveGame_K.h"
#include "engine/core/XRamManager_K.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/render/ParticlesManager_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/SurfaceCache_K.h"
#include "host/os/Os.h"

// Text of the phase entered last, cut to 127 characters.
char WhereAmI[128];
// Step in seconds for the coming frame. It is set at the end of the previous one, so the first
// frame runs with 0.
float gFrameDt = 0.0f;

namespace {

PhaseObserver_K gObserver = nullptr;

inline void Phase(const char* text) {
  std::strncpy(WhereAmI, text, sizeof WhereAmI - 1);
  // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
  // The observer still gets the uncut text.
  WhereAmI[sizeof WhereAmI - 1] = 0;
  if (gObserver) gObserver(text);
}

// Undoes ProgramPause for the same five managers. The request is cleared first, so one request
// ends one pause.
void EndPause() {
  Phase("_CoreMainLoop(): Before UnpauseAppRequested()");
  gData.UnpauseAppRequested = false;
  Phase("_CoreMainLoop(): Before ScriptMgr->EndPause()");
  if (gData.ScriptMgr) gData.ScriptMgr->paused = false;
  Phase("_CoreMainLoop(): Before ManipulatorMgr->EndPause()");
  if (gData.ManipulatorMgr) gData.ManipulatorMgr->paused = false;
  Phase("_CoreMainLoop(): Before MaterialMgr->EndPause()");
  if (gData.MaterialMgr) gData.MaterialMgr->paused = false;
  Phase("_CoreMainLoop(): Before GameMgr->EndPause()");
  if (gData.GameMgr) gData.GameMgr->paused = false;
  Phase("_CoreMainLoop(): Before InputMgr->EndPause()");
  if (gData.InputMgr) gData.InputMgr->paused = false;
}

}  // namespace

void SetPhaseObserver(PhaseObserver_K observer) { gObserver = observer; }

// Returns true if the program was already paused, which lets a caller know that the pause is not
// its own. The script manager's flag stands for the whole program; without that manager the result
// is false on every call.
bool ProgramPause() {
  if (gData.ScriptMgr && gData.ScriptMgr->paused) return true;
  if (gData.ScriptMgr) gData.ScriptMgr->paused = true;
  if (gData.ManipulatorMgr) gData.ManipulatorMgr->paused = true;
  if (gData.MaterialMgr) gData.MaterialMgr->paused = true;
  if (gData.GameMgr) gData.GameMgr->paused = true;
  if (gData.InputMgr) gData.InputMgr->paused = true;
  return false;
}

// The managers stay paused until _CoreMainLoop reaches its unpause step. In block-frame mode that
// waits for the next full frame.
void ProgramUnPause() { gData.UnpauseAppRequested = true; }

void LowLevelUpdateProgram(float) {
  if (gData.SurfaceCache) gData.SurfaceCache->Age();
  host::os::NotifyFrame();
}

void _CoreMainLoop() {
  float& dt = gFrameDt;
  Phase("_CoreMainLoop(): Beginning");
  if (gData.BlockFrame) {
    // In block-frame mode most calls only count down and keep the clock moving; no manager is
    // updated and nothing is drawn. With a period of 0.5 s and steps of 1/60 s, a full frame comes
    // after about 30 calls.
    gData.BlockFrameTime -= dt;
    if (gData.BlockFrameTime > 0.0f) {
      dt = gData.GetDeltaTime();
      return;
    }
    const float step = (gData.PlatformFlags & PLF_50HZ) ? 0.02f : 1.0f / 60.0f;
    // The full frame gets a nominal step instead of the last measured one: FixedFrames 2 at 50 Hz
    // gives 0.04 s.
    dt = gData.FixedFrames != 0.0f ? gData.FixedFrames * step : 1.0f / 60.0f;
  }

  Phase("_CoreMainLoop(): Before UpdateVolatileBlocks()");
  gData.VolatileMgr->UpdateVolatileBlocks(dt);
  Phase("_CoreMainLoop(): Before StreamMgr->Update()");
  gData.StreamMgr->Update(dt);
  Phase("_CoreMainLoop(): Before BeginRender()");
  gData.MainRdr->BeginRender();
  Phase("_CoreMainLoop(): Before InitFrame()");
  gData.SoundMgr->CloseFrame();
  Phase("_CoreMainLoop(): Before SavingMgr->Update()");
  gData.SavingMgr->Update(dt);
  Phase("_CoreMainLoop(): Before InputMgr->UpdateInput()");
  gData.InputMgr->UpdateInput(dt);
  Phase("_CoreMainLoop(): Before ScriptInputMgr->Update()");
  if (gData.ScriptInputMgr) gData.ScriptInputMgr->Update(dt);
  Phase("_CoreMainLoop(): Before ScriptMgr->Update()");
  gData.ScriptMgr->Update(dt);
  Phase("_CoreMainLoop(): Before GameMgr->Update()");
  gData.GameMgr->Update(dt);
  Phase("_CoreMainLoop(): Before ManipulatorMgr->Update()");
  gData.ManipulatorMgr->Update(dt);
  Phase("_CoreMainLoop(): Before EffectMgr->Update()");
  gData.EffectMgr->Update(dt);
  Phase("_CoreMainLoop(): Before SoundMgr->Update()");
  gData.SoundMgr->Update(dt);
  Phase("_CoreMainLoop(): Before MainRdr->Draw()");
  gData.MainRdr->Draw(dt);
  Phase("_CoreMainLoop(): Before ParticlesMgr->Update()");
  gData.ParticlesMgr->Update(dt);
  Phase("_CoreMainLoop(): Before LowLevelUpdateProgram()");
  LowLevelUpdateProgram(dt);

  Phase("_CoreMainLoop(): Before  gData.GetDeltaTime()");
  // From here on dt is the next frame's step, and the console and the managers below already
  // receive it.
  dt = gData.GetDeltaTime();
  // The flag is read and cleared in one place, so a collection affects one step only.
  const bool collected = gData.ClassMgr->collectedThisFrame;
  gData.ClassMgr->collectedThisFrame = false;
  if (collected || gData.UnpauseAppRequested) {
    if (gData.UnpauseAppRequested) EndPause();
    // A collection or a pause makes the measured time meaningless, so a plain 1/30 s replaces it.
    // GetDeltaTime must still have run above, because it moves LastTime past the gap.
    dt = 1.0f / 30.0f;
  }
  gData.FrameCount += 1;
  // Sums the steps handed out, not real time; calls skipped in block-frame mode add nothing.
  gData.TotalTime += dt;

  Phase("_CoreMainLoop(): Before Cons->Update()");
  PushExecLine();
  gData.Cons->Update(dt);
  Phase("_CoreMainLoop(): Before ClassMgr->Update()");
  gData.ClassMgr->Update(dt);
  Phase("_CoreMainLoop(): Before XRamMgr->Update()");
  gData.XRamMgr->Update(dt);
  Phase("_CoreMainLoop(): Before K_Verify()");
  // The flag is tested first, so the heap is walked only when the check is switched on.
  if ((gData.ProgramFlags & PF_CHECK_HEAP) && !K_Verify())
    ExceptionFonc_K("K_Verify()", "Main_K", __LINE__, "memory intergrity error");
  Phase("_CoreMainLoop(): Before MainRdr->EndRender()");
  gData.MainRdr->EndRender(dt);
  Phase("_CoreMainLoop(): Before MainRdr->WaitForRetrace()");
  gData.MainRdr->WaitForRetrace(dt);
  // The countdown restarts after the frame is finished, so the period is the gap between full
  // frames.
  if (gData.BlockFrame) gData.BlockFrameTime = gData.BlockFramePeriod;
  Phase("_CoreMainLoop(): End");
}
