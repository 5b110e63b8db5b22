#include "game/creatures/CreatureGameServices_G.h"

namespace {
const CreatureGameServices_G kNone;
const CreatureGameServices_G* gInstalled = nullptr;
}  // namespace

const CreatureGameServices_G& CreatureGameServices_G::Get() { return gInstalled ? *gInstalled : kNone; }

void CreatureGameServices_G::Install(const CreatureGameServices_G* services) { gInstalled = services; }
