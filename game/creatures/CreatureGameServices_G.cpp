#include "game/creatures/CreatureGameServices_G.h"

#include "engine/platform/Parameters_K.h"
#include "engine/scene/Node_K.h"

namespace {
const CreatureGameServices_G kNone;
const CreatureGameServices_G* gInstalled = nullptr;
}  // namespace

const CreatureGameServices_G& CreatureGameServices_G::Get() { return gInstalled ? *gInstalled : kNone; }

void CreatureGameServices_G::Install(const CreatureGameServices_G* services) { gInstalled = services; }

float CreatureGameServices_G::GetRunningGravity(Agent_K& agent) const {
  return ParameterValues[(GetParameterBase(agent) + 103) & (kParameterCount - 1)];
}

bool CreatureGameServices_G::GetCatcherHand(Node_K& catcher, Vec3f& pos, Quat& rot) const {
  pos = catcher.GetWorldTranslation();
  rot = catcher.GetRotInWorld();
  return false;
}
