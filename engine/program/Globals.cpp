/*
 * Defines the single global record and works out the time step of each frame. The base constructor
 * installs the record and the services through which other modules reach it, before the platform
 * part is built.
 */
#include "engine/program/Globals.h"

#include "engine/core/HandleManager_K.h"
#include "engine/core/Timer_K.h"
#include "engine/program/NetManager_K.h"
#include "engine/program/ProgramMeshServices_K.h"
#include "engine/program/ProgramRendererServices_K.h"
#include "engine/program/ProgramSurfaceServices_K.h"
#include "engine/render/GCParticlesManager_K.h"

GCGlobals gData;

Globals::Globals() {
  Install();
  // The call goes through gData when the stage runs, so it reaches GCGlobals::Minimize even though
  // it is registered in the base constructor.
  HandleManager_K::SetStage(HandleManager_K::kShrinkRecord, [] { gData.Minimize(); });
  // Geometry reaches the record's managers through the program's answers.
  ProgramSurfaceServices_K::Install();
  ProgramMeshServices_K::Install();
  // So does the renderer's overlay.
  ProgramRendererServices_K::Install();
  AppPath.StrCpy(".\\");
  extText.StrCpy("TGA");
}

Globals::~Globals() { Uninstall(); }

bool Globals::GetMgrSize(const Name_K&, long& a, long& b) {
  a = 0;
  b = 0;
  return false;
}

void Globals::Minimize() {}

SaveDate_K Globals::GetDate() { return SaveDate_K{}; }

// Each call moves LastTime on, so call it once per frame: a second call would measure almost
// nothing.
float Globals::GetDeltaTime() {
  float now;
  if (NetMgr && NetMgr->Interface()) {
    NetMgr->Interface()->FixNetTime();
    now = NetMgr->netTime;
  } else {
    now = GetAbsoluteTime();
  }
  const bool hz50 = (PlatformFlags & PLF_50HZ) != 0;
  const float step = hz50 ? 0.02f : 1.0f / 60.0f;
  float dt;
  if (!BlockFrame && FixedFrames != 0.0f) {
    // The clock is advanced artificially: FixedFrames 2 at 50 Hz gives 0.04 s, whatever time
    // really passed.
    now = LastTime + FixedFrames * step;
    dt = now - LastTime;
  } else {
    dt = (now - LastTime) * TimeFactor;
  }
  LastTime = now;
  // The limits hold in fixed mode too: 10 frames at 60 Hz ask for 0.167 s but yield 1/15. Time cut
  // off here is not made up later.
  const float lo = hz50 ? 0.002f : 1.0f / 600.0f;
  const float hi = 1.0f / 15.0f;
  if (dt <= lo) return lo;
  if (dt >= hi) return hi;
  return dt;
}

GCGlobals::GCGlobals() = default;
GCGlobals::~GCGlobals() = default;

bool GCGlobals::GetMgrSize(const Name_K& name, long& a, long& b) { return Globals::GetMgrSize(name, a, b); }

void GCGlobals::Minimize() {
  if (GCParticlesMgr) GCParticlesMgr->Minimize();
}
