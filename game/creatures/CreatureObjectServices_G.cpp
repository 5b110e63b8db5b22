#include "game/creatures/CreatureObjectServices_G.h"

namespace {
const CreatureObjectServices_G kNone;
const CreatureObjectServices_G* gInstalled = nullptr;
}  // namespace

void CreatureObjectServices_G::StopCarryObject(ObjectThrow_K&, bool, bool, float) const {}

const CreatureObjectServices_G& CreatureObjectServices_G::Get() { return gInstalled ? *gInstalled : kNone; }

void CreatureObjectServices_G::Install(const CreatureObjectServices_G* services) { gInstalled = services; }
