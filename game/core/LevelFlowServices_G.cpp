#include "game/core/LevelFlowServices_G.h"

namespace {
LevelFlowServices_G gDefault;
LevelFlowServices_G* gInstalled = nullptr;
}  // namespace

LevelFlowServices_G& LevelFlowServices_G::Get() { return gInstalled ? *gInstalled : gDefault; }
void LevelFlowServices_G::Install(LevelFlowServices_G* services) { gInstalled = services; }
