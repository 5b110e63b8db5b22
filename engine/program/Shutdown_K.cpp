#include <cstdio>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/FileHdl_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/core/Memory_K.h"
#include "engine/scene/ObjectBankManager_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/core/VolatileMgr_K.h"
#include "engine/geometry/ColSurfaceCache_K.h"
#include "engine/geometry/ColTriangleCache_K.h"
#include "engine/platform/AramManager_K.h"
#include "engine/platform/HomeButtonMgr_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/platform/ScriptInputManager_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/EffectManager_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/NetManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/platform/SaveGame_K.h"
#include "engine/core/XRamManager_K.h"
#include "engine/render/GCParticlesManager_K.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/render/ParticlesManager_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/SurfaceCache_K.h"
#include "engine/render/TextureManager_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/WorldManager_K.h"
#include "host/os/Os.h"

namespace {
template <class T>
void Delete(T*& slot) {
  delete slot;
  slot = nullptr;
}
}  // namespace

void CallBack_ResetPressed() { ResetPressed = true; }
void CallBack_WiiShutDownPressed() { WiiShutDownPressed = true; }
void CallBack_WiiReturnToMenu() { WiiReturnMenuPressed = true; }

namespace {

// Set by a hand-over, so that an end of frame whose Home Button Menu handed
// the console over (the menu's loop calls EndFrame itself) ends the loop too.
bool gHandedOver = false;

// With a request pending, the managers that touch the hardware are shut down
// and the console is handed over. On this host the hand-over records the exit
// code and the loop ends, so that CloseProgram tears the rest down cleanly.
bool HandOver() {
  if (!ResetPressed && !WiiShutDownPressed && !WiiReturnMenuPressed) return false;
  const bool discReadable = FileHdl_K::CheckDisk(true) == 0;
  // Sound is silenced and the picture blacked out by the managers' Shut below;
  // the host has no master volume or video interface to switch first.
  Delete(gData.StreamMgr);
  if (gData.InputMgr) gData.InputMgr->ResetPads();
  if (gData.SoundMgr) {
    gData.SoundMgr->Shut();
    Delete(gData.SoundMgr);
  }
  if (gData.MainRdr) {
    gData.MainRdr->Shut();
    Delete(gData.MainRdr);
  }
  if (WiiShutDownPressed)
    host::os::ShutdownSystem();
  else if (WiiReturnMenuPressed)
    host::os::ReturnToMenu();
  else if (discReadable)
    host::os::Restart();
  else
    host::os::RebootSystem();
  ResetPressed = WiiShutDownPressed = WiiReturnMenuPressed = false;
  gHandedOver = true;
  return true;
}

// The engine's own peak memory: the most its heap, its second arena and
// what it allocates outside them have each held (their sum bounds the peak of
// the whole), beside the arenas' sizes.
void ReportOwnMemory() {
  const host::os::OutsideMemoryGauge gauge = host::os::GetOutsideMemoryGauge();
  if (!gauge) return;
  constexpr double kMiB = 1024.0 * 1024.0;
  const double heap = static_cast<double>(MemManager.Heap().s_GetPeakAllocatedMem()) / kMiB;
  const double heapSize = static_cast<double>(MemManager.GetHeapSize()) / kMiB;
  auto* aram = dynamic_cast<AramManager_K*>(gData.XRamMgr);
  const double second = aram ? static_cast<double>(aram->GetAllocator().GetPeakBytesInUse()) / kMiB : 0.0;
  const auto* lo = static_cast<const unsigned char*>(host::os::GetAuxArenaLo());
  const auto* hi = static_cast<const unsigned char*>(host::os::GetAuxArenaHi());
  const double secondSize = static_cast<double>(hi - lo) / kMiB;
  const double outside = static_cast<double>(gauge().peak) / kMiB;
  std::printf("Memory: the engine's own peak %.1f MiB (heap %.1f of %.1f MiB, second arena %.1f of %.1f MiB, outside "
              "the arenas %.1f MiB)\n",
              heap + second + outside, heap, heapSize, second, secondSize, outside);
  std::fflush(stdout);
}

}  // namespace

void SetProgramHomeButtonHooks() {
  HomeButtonHooks_K hooks;
  hooks.PowerPressed = [] { return WiiShutDownPressed; };
  hooks.ResetPressed = [] { return ResetPressed; };
  hooks.ReturnToMenu = CallBack_WiiReturnToMenu;
  hooks.Reset = CallBack_ResetPressed;
  hooks.EndFrame = EndFrame;
  SetHomeButtonMgrHooks(hooks);
}

int EndFrame() {
  if (HandOver()) return 1;
  gHandedOver = false;
  DrawHomeButtonMgr();
  return gHandedOver ? 1 : 0;
}

void LowLevelCloseProgram() {
  Delete(gData.SurfaceCache);
  Delete(gData.GCParticlesMgr);
  Delete(gData.TextureMgr);
  Delete(gData.SavingMgr);
  Delete(gData.Cons);
}

void CloseProgram() {
  ReportOwnMemory();
  FreeLanguage();
  Delete(gData.ObjectBankMgr);
  Delete(gData.SystemDatas);
  Delete(gData.AnimationMgr);
  Delete(gData.ColSurfaceCache);
  gData.SecondColCache = nullptr;
  Delete(gData.ColTriangleCache);
  Delete(gData.WorldMgr);
  if (gData.MovieMgr) {
    gData.MovieMgr->Shut();
    Delete(gData.MovieMgr);
  }
  if (gData.SoundMgr) {
    gData.SoundMgr->Shut();
    Delete(gData.SoundMgr);
  }
  if (gData.MainRdr) {
    gData.MainRdr->Shut();
    Delete(gData.MainRdr);
  }
  Delete(gData.GameMgr);
  Delete(gData.EffectMgr);
  if (gData.InputMgr) {
    gData.InputMgr->Shut();
    Delete(gData.InputMgr);
  }
  Delete(gData.SavingMgr);
  Delete(gData.MaterialMgr);
  Delete(gData.ManipulatorMgr);
  Delete(gData.ParticlesMgr);
  Delete(gData.ScriptMgr);
  Delete(gData.ScriptInputMgr);
  if (GetGameLayer().GameProgramClose) GetGameLayer().GameProgramClose();
  LowLevelCloseProgram();
  Delete(gData.NetMgr);
  if (gData.ClassMgr) {
    gData.ClassMgr->CheckHandles();
    gData.ClassMgr->CheckRemainingObjects();
  }
  if (gData.XRamMgr) {
    gData.XRamMgr->Shut();
    Delete(gData.XRamMgr);
  }
  Delete(gData.StreamMgr);
  Delete(gData.MatrixBuffer);
  Delete(gData.ClassMgr);
  Delete(gData.VolatileMgr);
  MemManager.Shut();
}
