/*
 * Answers the creature mover's questions about an agent by casting it to the class that holds the
 * fact: creature, player, enemy or guard. Tunables and abilities fall back to the plain base-class
 * answers when the cast fails, while the other questions give false, -1 or null, or do nothing.
 * Queries that fill an output return false and leave it untouched when the agent is of the wrong
 * class. The object keeps no state of its own: what it reads and writes lives in the agents, in an
 * enemy's spawn point or in the script manager's singletons. Install must run before the mover
 * gets these answers.
 */
#include "game/characters/CharactersForCreatures_G.h"

#include "engine/agents/MovingAgent_K.h"
#include "engine/agents/ObjectThrow_K.h"
#include "engine/program/Game_K.h"
#include "game/characters/FootPrints_G.h"
#include "game/characters/Player_G.h"
#include "game/core/HudLink_G.h"
#include "game/core/ScriptManager_G.h"
#include "engine/program/Globals.h"
#include "game/characters/Enemies_G.h"
#include "game/characters/GuardAgent_G.h"
#include "game/creatures/EnemyCommands.h"
#include "game/creatures/Creatures_G.h"
#include "game/creatures/EnemyAttackStates.h"

namespace {
// Install hands out this object's address, so it has to outlive every use; static storage gives it
// that.
const CharactersForCreatures_G kCreatureServices;
// A plain base-class instance, asked directly for agents that are no creatures, so the defaults
// stay written in one place.
const CreatureGameServices_G kPlain;

// The pointer form of the cast gives null for an agent that is no player, where a reference cast
// would throw.
Player_G* PlayerOf(Agent_K& agent) { return dynamic_cast<Player_G*>(&agent); }
}  // namespace

Creatures_G* CharactersForCreatures_G::GetCreature(Agent_K& agent) const { return dynamic_cast<Creatures_G*>(&agent); }

bool CharactersForCreatures_G::IsPlayer(Agent_K& agent) const {
  Creatures_G* c = GetCreature(agent);
  return c && c->IsPlayer();
}

bool CharactersForCreatures_G::IsIAControlled(Agent_K& agent) const {
  Player_G* p = PlayerOf(agent);
  return p && p->IsIAControlled();
}

// -1 stands for an agent that is no player, since 0 is a real index.
long CharactersForCreatures_G::GetPlayerIndex(Agent_K& agent) const {
  Player_G* p = PlayerOf(agent);
  return p ? p->GetPlayerIndex() : -1;
}

// Goes from script manager to main player 0 to that player's head-up display; if a link is absent,
// as before a level has its players, nothing is refreshed.
void CharactersForCreatures_G::RefreshSightPage() const {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  auto* main = dynamic_cast<Player_G*>(sm ? sm->GetMainPlayer(0) : nullptr);
  if (HudLink_G* hud = main ? main->GetHud() : nullptr) hud->RefreshSightPage();
}

void CharactersForCreatures_G::UpdateLinkedObjects(Agent_K& agent) const {
  if (Creatures_G* c = GetCreature(agent)) c->UpdateLinkedObjects();
}

long CharactersForCreatures_G::GetParameterBase(Agent_K& agent) const {
  Creatures_G* c = GetCreature(agent);
  return c ? c->ParameterBase : kPlain.GetParameterBase(agent);
}

float CharactersForCreatures_G::GetParameterSPEED(Agent_K& agent) const {
  Creatures_G* c = GetCreature(agent);
  return c ? c->GetParameterSPEED() : kPlain.GetParameterSPEED(agent);
}

float CharactersForCreatures_G::GetRunningGravity(Agent_K& agent) const {
  Creatures_G* c = GetCreature(agent);
  return c ? c->GetRunningGravity() : kPlain.GetRunningGravity(agent);
}

float CharactersForCreatures_G::GetPersoHeight(Agent_K& agent) const {
  Creatures_G* c = GetCreature(agent);
  return c ? c->GetPersoHeight() : kPlain.GetPersoHeight(agent);
}

bool CharactersForCreatures_G::HasJump(Agent_K& agent) const {
  Creatures_G* c = GetCreature(agent);
  return c ? c->HasJump() : kPlain.HasJump(agent);
}

bool CharactersForCreatures_G::HasSticky(Agent_K& agent) const {
  Creatures_G* c = GetCreature(agent);
  return c ? c->HasSticky() : kPlain.HasSticky(agent);
}

bool CharactersForCreatures_G::HasDash(Agent_K& agent) const {
  Creatures_G* c = GetCreature(agent);
  return c ? c->HasDash() : kPlain.HasDash(agent);
}

// Only stores the scale in the creature; UpdateLinkedObjects is a separate call.
void CharactersForCreatures_G::SetLinkedObjectScale(Agent_K& agent, float scale) const {
  if (Creatures_G* c = GetCreature(agent)) c->LinkedObjectScale = scale;
}

// Needs no cast, as the flags sit in every agent; an enemy's kKindEnemy bit, for one, is set by
// its constructor.
uint32_t CharactersForCreatures_G::GetClassKindFlags(Agent_K& agent) const { return agent.agentFlags; }

// The sign is tested before the cast to unsigned, because -1 would otherwise turn into a huge
// index.
Agent_K* CharactersForCreatures_G::GetPlayerAgent(long n) const {
  return n >= 0 ? Player_G::GetIndAgent(static_cast<unsigned long>(n)) : nullptr;
}

bool CharactersForCreatures_G::GetCheckPoint(Agent_K& agent, Vec3f& pos, Quat& rot) const {
  const Player_G* p = PlayerOf(agent);
  if (!p) return false;
  pos = p->CheckPointPos;
  rot = p->CheckPointRot;
  return true;
}

// Besides a missing player 0, a player whose game handle resolves to nothing also gives -1, since
// its index means something only within a game.
long CharactersForCreatures_G::GetMainPlayerViewport() const {
  Player_G* p = Player_G::GetIndAgent(0);
  return p && p->GetGame().GetPtr() ? p->GetPlayerIndex() : -1;
}

void CharactersForCreatures_G::SetCheckPoint(Agent_K& agent, const Vec3f& pos, const Quat& rot) const {
  if (Player_G* p = PlayerOf(agent)) {
    p->CheckPointPos = pos;
    p->CheckPointRot = rot;
  }
}

// The mark is dropped without notice when the script manager or its footprint singleton is absent,
// so callers need not test for them.
void CharactersForCreatures_G::AddFootPrint(const Vec3f& pos, float alpha, float size, float lifetime,
                                            const Vec3f& normal, const Vec3f& dir) const {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  auto* prints =
      sm ? dynamic_cast<FootPrints_G*>(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kFootPrints))) : nullptr;
  if (!prints) return;
  FootPrintsPart part;
  part.position = pos;
  // Both alphas start equal, so the print begins at full strength and the starting value stays
  // known while the current one changes.
  part.startAlpha = part.currentAlpha = alpha;
  part.size = size;
  part.lifetime = lifetime;
  part.Calc3DParams(normal, dir);
  prints->AddFootPrintsPart(part);
}

// Copies the default and attack commands but not the respawn command, which only
// Enemies_G::CheckDefaultCommand uses. The reaches and the throw time are the numbers given with
// the ability keywords, so they hold their defaults even when the matching flag is false.
bool CharactersForCreatures_G::GetEnemyAttack(Agent_K& agent, CreatureEnemyAttack_G& out) const {
  auto* e = dynamic_cast<Enemies_G*>(&agent);
  if (!e) return false;
  out.alarm = e->alarm;
  out.nearAttack = e->nearAttack;
  out.nearReach = e->nearAttackValue;
  out.bounceAttack = e->bounceAttack;
  out.bounceReach = e->bounceAttackValue;
  out.chargeAttack = e->chargeAttack;
  out.throwAttack = e->throwAttack;
  out.throwTime = e->throwValue;
  out.thiefAttack = e->thiefAttack;
  out.thiefReach = e->thiefAttackValue;
  out.slideDist = e->slideDist;
  out.attackDist = e->attackDist;
  out.noTapetteImpact = e->noTapetteImpact;
  out.defaultCommand = e->defaultCommand;
  out.attackCommand = e->attackCommand;
  return true;
}

void CharactersForCreatures_G::KillEnemy(Agent_K& agent) const {
  auto* e = dynamic_cast<Enemies_G*>(&agent);
  if (!e) return;
  e->HideCreature();
  e->Sleep();
}

// The list belongs to the spawn point, not the enemy, so an enemy without one can swallow nothing.
// On false the object has not been recorded and the caller still has to deal with it.
bool CharactersForCreatures_G::PushSwallowed(Agent_K& agent, ObjectThrow_K& object) const {
  auto* e = dynamic_cast<Enemies_G*>(&agent);
  EnemyDummyGen* spawn = e ? e->GetSpawnPoint() : nullptr;
  Agent_K* owner = object.GetAgent().GetPtr();
  if (!spawn || !owner) return false;
  // Keeps a handle to the object's agent rather than a pointer to the object: a handle can be
  // found empty later if the agent has gone. PopSwallowed makes the way back from agent to object.
  spawn->swallowedObjects.Add(Agent_KHdl(owner->GetHandle()));
  return true;
}

// Takes objects from the end of the list until one still exists. countBefore includes the returned
// object: with three entries whose last is gone, it starts at 3, drops to 2 when that entry is
// discarded, and the second object is returned with one entry left. If none survives, the result
// is null and countBefore is 0.
ObjectThrow_K* CharactersForCreatures_G::PopSwallowed(Agent_K& agent, long& countBefore) const {
  auto* e = dynamic_cast<Enemies_G*>(&agent);
  EnemyDummyGen* spawn = e ? e->GetSpawnPoint() : nullptr;
  countBefore = spawn ? spawn->swallowedObjects.GetSize() : 0;
  while (spawn && spawn->swallowedObjects.GetSize() > 0) {
    const long last = spawn->swallowedObjects.GetSize() - 1;
    // The agent is looked up before Remove, because the entry at this position is gone afterwards.
    auto* moving = dynamic_cast<MovingAgent_K*>(spawn->swallowedObjects[last].GetPtr());
    spawn->swallowedObjects.Remove(last);
    // An object gone from the level since is passed over.
    if (auto* object = moving ? dynamic_cast<ObjectThrow_K*>(moving->GetObjectMove().GetPtr()) : nullptr)
      return object;
    countBefore = spawn->swallowedObjects.GetSize();
  }
  return nullptr;
}

void CharactersForCreatures_G::Install() { CreatureGameServices_G::Install(&kCreatureServices); }

// Passing null takes this file's object out of service, which puts the plain answers back.
void CharactersForCreatures_G::Uninstall() { CreatureGameServices_G::Install(nullptr); }

// Two attack flags travel with the sight settings, so a caller can weigh them without also asking
// GetEnemyAttack.
bool CharactersForCreatures_G::GetEnemySight(Agent_K& agent, CreatureEnemySight_G& sight) const {
  auto* enemy = dynamic_cast<Enemies_G*>(&agent);
  if (!enemy) return false;
  sight.seeDist = enemy->seeDist;
  sight.seeVolume = enemy->seeVolume;
  sight.seeVolumeObject = enemy->seeVolumeObject;
  sight.seeFront = enemy->seeFront;
  sight.seeGuard = enemy->seeGuard;
  sight.nearAttack = enemy->nearAttack;
  sight.chargeAttack = enemy->chargeAttack;
  return true;
}

bool CharactersForCreatures_G::GetSpawnWandering(Agent_K& agent, Node_KHdl& node, int32_t& index,
                                                 float& direction) const {
  auto* enemy = dynamic_cast<Enemies_G*>(&agent);
  const EnemyDummyGen* spawn = enemy ? enemy->GetSpawnPoint() : nullptr;
  // A negative spline index marks a spawn point that kept no wandering position; the outputs then
  // stay as the caller set them.
  if (!spawn || spawn->wanderingPos.splineIndex < 0) return false;
  node = spawn->wanderingPos.splineNode;
  index = spawn->wanderingPos.splineIndex;
  // The direction is stored as a flag but handed out as a number: 1 for set and 0 for clear, not
  // -1.
  direction = spawn->wanderingPos.direction ? 1.0f : 0.0f;
  return true;
}

bool CharactersForCreatures_G::GuardKills(Agent_K& agent) const {
  auto* guard = dynamic_cast<GuardAgent_G*>(&agent);
  return guard && guard->kills;
}
