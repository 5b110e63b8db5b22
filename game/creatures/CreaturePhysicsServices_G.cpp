/*
 * Answers through a replaceable pointer, falling back to defaults that report no world and drop
 * force fields.
 */
#include "game/creatures/CreaturePhysicsServices_G.h"

namespace {
const CreaturePhysicsServices_G kPhysicsDefaults;
const CreaturePhysicsServices_G* gPhysicsServices = nullptr;
}  // namespace

bool CreaturePhysicsServices_G::HasPhysicsWorld() const { return false; }
void CreaturePhysicsServices_G::AddForceField(Node_K*, const Vec3f&, const Vec3f&, float, float, float,
                                              unsigned long) const {}

const CreaturePhysicsServices_G& CreaturePhysicsServices_G::Get() { return gPhysicsServices ? *gPhysicsServices : kPhysicsDefaults; }

// Only the pointer is kept, so the services must outlive their installation; references already
// taken from Get don't follow a change.
void CreaturePhysicsServices_G::Install(const CreaturePhysicsServices_G* services) { gPhysicsServices = services; }
