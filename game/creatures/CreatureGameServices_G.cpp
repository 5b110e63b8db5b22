/*
 * Hands the creature code the service object the game installed, or one constant default object
 * while there is none, so callers always get a usable reference. Group dialogue, fades and the
 * player count look up the agent's mover or the script manager by dynamic_cast at each call. When
 * a cast fails, the request is dropped or, for the count, 1 is returned.
 */
#include "game/creatures/CreatureGameServices_G.h"

#include "engine/agents/LodAgent_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/program/Globals.h"
#include "game/core/HudLink_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "engine/scene/Node_K.h"

namespace {
const CreatureGameServices_G kGameDefaults;
// Borrowed, not owned: an installed object must outlive its last use through Get().
const CreatureGameServices_G* gGameServices = nullptr;
}  // namespace

const CreatureGameServices_G& CreatureGameServices_G::Get() { return gGameServices ? *gGameServices : kGameDefaults; }

void CreatureGameServices_G::Install(const CreatureGameServices_G* services) { gGameServices = services; }

float CreatureGameServices_G::GetRunningGravity(Agent_K& agent) const {
  // The mask wraps the index into the table, which works only while kParameterCount is a power of
  // two.
  return ParameterValues[(GetParameterBase(agent) + 103) & (kParameterCount - 1)];
}

void CreatureGameServices_G::WantGroupDialog(Agent_K& agent, const char* event) const {
  auto* lod = dynamic_cast<LodAgent_K*>(&agent);
  auto* mover = lod ? dynamic_cast<CreaturesMove_G*>(lod->GetMover().GetPtr()) : nullptr;
  if (mover && event) mover->WantGroupDialog(Name_K(event));
}

namespace {
HudLink_G* Hud() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  return sm ? sm->GetHud() : nullptr;
}
}  // namespace

void CreatureGameServices_G::StartFadeFromBlack(float duration, Agent_KHdl agent, int msg, unsigned long param,
                                                bool restart, bool white, bool strips) const {
  if (HudLink_G* hud = Hud()) hud->StartFadeFromBlack(duration, agent, msg, param, restart, white, strips);
}

void CreatureGameServices_G::StartFadeToBlack(float duration, Agent_KHdl agent, int msg, unsigned long param,
                                              bool restart, bool white, bool strips) const {
  if (HudLink_G* hud = Hud()) hud->StartFadeToBlack(duration, agent, msg, param, restart, white, strips);
}

// Answers false, yet fills pos and rot with the node's own placement, so they can still be used.
bool CreatureGameServices_G::GetCatcherHand(Node_K& catcher, Vec3f& pos, Quat& rot) const {
  pos = catcher.GetWorldTranslation();
  rot = catcher.GetRotInWorld();
  return false;
}

long CreatureGameServices_G::GetPlayerCount() const {
  const auto* sm = dynamic_cast<const ScriptManager_G*>(gData.ScriptMgr);
  return sm ? sm->GetNbPlayer() : 1;
}
