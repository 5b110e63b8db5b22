/*
 * Supplies the do-nothing object services and the switch between them and the installed ones,
 * which are borrowed by pointer and must outlive their use.
 */
#include "game/creatures/CreatureObjectServices_G.h"

namespace {
const CreatureObjectServices_G kObjectDefaults;
const CreatureObjectServices_G* gObjectServices = nullptr;
}  // namespace

void CreatureObjectServices_G::StopCarryObject(ObjectThrow_K&, bool, bool, float) const {}

const CreatureObjectServices_G& CreatureObjectServices_G::Get() { return gObjectServices ? *gObjectServices : kObjectDefaults; }

void CreatureObjectServices_G::Install(const CreatureObjectServices_G* services) { gObjectServices = services; }
