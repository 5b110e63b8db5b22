#include "engine/platform/HomeButtonMgr_K.h"

namespace {
long gLaunches = 0;
}  // namespace

void InitHomeButtonMgr() { gLaunches = 0; }
void UpdateHomeButtonMgr(float) {}
void LaunchHomeButtonMgr() { ++gLaunches; }
bool IsLaunchHomeButtonMgr() { return false; }
void KillHomeButtonMgr() {}
long GetHomeButtonMgrLaunches() { return gLaunches; }
