/*
 * Holds the core's own global record and gCore, the pointer through which the record in use is
 * reached. Install and Uninstall only move that pointer; no values are copied between records.
 */
#include "engine/core/CoreGlobals_K.h"

#include "host/os/Os.h"

namespace {
// Its address is a constant, so gCore is set before any code runs.
CoreGlobals_K ownRecord;
}  // namespace

CoreGlobals_K* gCore = &ownRecord;

bool ResetPressed = false;
bool WiiShutDownPressed = false;

bool StopRequested() { return WiiShutDownPressed || host::os::PowerSignalPending(); }
bool WiiReturnMenuPressed = false;

// Only forgets the managers: none is deleted here, so their owners must still hold them or have
// destroyed them.
void CoreGlobals_K::ResetCore() {
  ClassMgr = nullptr;
  MainRdr = nullptr;
  WorldMgr = nullptr;
  MaterialMgr = nullptr;
  ScriptMgr = nullptr;
  MatrixBuffer = nullptr;
  ManipulatorMgr = nullptr;
  AnimationMgr = nullptr;
  SystemDatas = nullptr;
  ObjectBankMgr = nullptr;
  InputMgr = nullptr;
  SoundMgr = nullptr;
  MovieMgr = nullptr;
  ScriptInputMgr = nullptr;
  ParticlesMgr = nullptr;
  StreamMgr = nullptr;
  VolatileMgr = nullptr;
  XRamMgr = nullptr;
  TextureMgr = nullptr;
  SurfaceCache = nullptr;
  GCParticlesMgr = nullptr;
  UpdatingResource = false;
  DBPath.Empty();
  DFPath.Empty();
  BFRootPath.Empty();
  ProgramFlags = 0;
  PlatformFlags = 0;
  for (uint32_t& w : words) w = 0;
  FrameCount = 0;
}

void CoreGlobals_K::Install() { gCore = this; }

void CoreGlobals_K::Uninstall() {
  // A record that is no longer the one in use must not displace the current one.
  if (gCore == this) gCore = &ownRecord;
}
