#include "game/creatures/CreaturePhysicsServices_G.h"

namespace {
const CreaturePhysicsServices_G kNone;
const CreaturePhysicsServices_G* gInstalled = nullptr;
}  // namespace

bool CreaturePhysicsServices_G::HasPhysicsWorld() const { return false; }
void CreaturePhysicsServices_G::AddForceField(Node_K*, const Vec3f&, const Vec3f&, float, float, float,
                                              unsigned long) const {}

const CreaturePhysicsServices_G& CreaturePhysicsServices_G::Get() { return gInstalled ? *gInstalled : kNone; }

void CreaturePhysicsServices_G::Install(const CreaturePhysicsServices_G* services) { gInstalled = services; }
