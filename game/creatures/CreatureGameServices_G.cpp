#include "game/creatures/CreatureGameServices_G.h"

#include "engine/platform/Parameters_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"

namespace {
const CreatureGameServices_G kNone;
const CreatureGameServices_G* gInstalled = nullptr;
}  // namespace

const CreatureGameServices_G& CreatureGameServices_G::Get() { return gInstalled ? *gInstalled : kNone; }

void CreatureGameServices_G::Install(const CreatureGameServices_G* services) { gInstalled = services; }

float CreatureGameServices_G::GetRunningGravity(Agent_K& agent) const {
  return ParameterValues[(GetParameterBase(agent) + 103) & (kParameterCount - 1)];
}

long CreatureGameServices_G::GetPlayerCount() const {
  const auto* sm = dynamic_cast<const ScriptManager_G*>(gData.ScriptMgr);
  return sm ? sm->GetNbPlayer() : 1;
}
