/*
 * Gives the default answers to the hit code's questions and picks which answers are in force: Get
 * returns the installed object, or the plain one while none is installed. The plain answers keep
 * no state of their own; they look up the script manager or the agent's creature on each call.
 * When that lookup fails, a query returns a fixed fallback and a setter does nothing.
 */
#include "game/creatures/CreatureHitServices_G.h"

#include "engine/program/Globals.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelManipulator_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/core/GlobalScriptManager_G.h"

namespace {

using global_script_manager_g::Sm;

const CreatureHitServices_G kPlain;
// Install stores just the pointer and takes no ownership, so the installed object must stay alive
// until another Install replaces it.
const CreatureHitServices_G* gHitServices = nullptr;

LevelManipulator_G* LevelManip() {
  ScriptManager_G* sm = Sm();
  const auto* level = sm ? dynamic_cast<const LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
  return level ? dynamic_cast<LevelManipulator_G*>(ResolveHandle_K(level->GetLevelManipulator())) : nullptr;
}

// The creature services are asked first; the cast then covers an agent that is itself a creature.
// Null when neither gives one.
Creatures_G* CreatureOf(Agent_K& agent) {
  if (Creatures_G* c = CreatureGameServices_G::Get().GetCreature(agent)) return c;
  return dynamic_cast<Creatures_G*>(&agent);
}

}  // namespace

bool CreatureHitServices_G::IsPlayerDead() const {
  ScriptManager_G* sm = Sm();
  return sm && sm->GetVitals().IsPlayerDead();
}

long CreatureHitServices_G::GetNbPlayers() const {
  ScriptManager_G* sm = Sm();
  return sm ? sm->GetNbPlayer() : 1;
}

bool CreatureHitServices_G::IsCook(Agent_K& agent) const {
  Creatures_G* c = CreatureOf(agent);
  return c && c->HasForwaldi();
}

long CreatureHitServices_G::GetDifficultyLevel() const {
  ScriptManager_G* sm = Sm();
  return sm ? sm->GetCTFGameMgr().GetDifficulty() : 2;
}

float CreatureHitServices_G::GetDynamicDifficulty() const {
  LevelManipulator_G* manip = LevelManip();
  return manip ? manip->GetDifficulty(DIFFICULT_HURT) : 0.0f;
}

void CreatureHitServices_G::AddDifficultyEvent(long kind, float value, float duration) const {
  // The range is checked on the raw number, before the cast to the enum: -1 or DIFFICULT_NB is
  // dropped without reaching the manipulator.
  if (kind < 0 || kind >= DIFFICULT_NB) return;
  if (LevelManipulator_G* manip = LevelManip())
    manip->AddNewDifficultyEvent(static_cast<DIFFICULT_EVENT_TYPE>(kind), value, duration);
}

bool CreatureHitServices_G::IsCheatOn(long cheat) const {
  ScriptManager_G* sm = Sm();
  return sm && sm->GetCTFGameMgr().GetShop().IsCheatOn(static_cast<CHEAT_ID>(cheat));
}

bool CreatureHitServices_G::IsEnemy(Agent_K& agent) const {
  Creatures_G* c = CreatureOf(agent);
  return c && c->IsEnemy();
}

float CreatureHitServices_G::GetLife(Agent_K& agent) const {
  Creatures_G* c = CreatureOf(agent);
  // An agent with no creature reads as full life, so it doesn't look dead to the caller.
  return c ? c->Life : 1.0f;
}

void CreatureHitServices_G::SetLife(Agent_K& agent, float life) const {
  if (Creatures_G* c = CreatureOf(agent)) c->Life = life;
}

bool CreatureHitServices_G::HasMainPlayer() const {
  ScriptManager_G* sm = Sm();
  return sm && sm->GetMainPlayer(0);
}

const CreatureHitServices_G& CreatureHitServices_G::Get() { return gHitServices ? *gHitServices : kPlain; }

void CreatureHitServices_G::Install(const CreatureHitServices_G* services) { gHitServices = services; }
