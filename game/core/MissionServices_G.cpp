/*
 * Hands out the installed mission services, or a default object while none is installed.
 */
#include "game/core/MissionServices_G.h"

namespace {
MissionServices_G gDefault;
MissionServices_G* gInstalled = nullptr;
}  // namespace

MissionServices_G& MissionServices_G::Get() { return gInstalled ? *gInstalled : gDefault; }
void MissionServices_G::Install(MissionServices_G* services) { gInstalled = services; }
