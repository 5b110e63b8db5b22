/*
 * Answers come from one installed object that is not owned, or from a shared default instance.
 */
#include "game/core/WorldServices_G.h"

namespace {
const WorldServices_G kNone;
const WorldServices_G* gInstalled = nullptr;
}  // namespace

const WorldServices_G& WorldServices_G::Get() { return gInstalled ? *gInstalled : kNone; }

void WorldServices_G::Install(const WorldServices_G* services) { gInstalled = services; }
