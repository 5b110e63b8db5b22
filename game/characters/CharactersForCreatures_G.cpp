#include "game/characters/CharactersForCreatures_G.h"

#include "engine/program/Game_K.h"
#include "game/characters/Player_G.h"
#include "game/creatures/Creatures_G.h"

namespace {
const CharactersForCreatures_G kCharacters;
const CreatureGameServices_G kPlain;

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

long CharactersForCreatures_G::GetPlayerIndex(Agent_K& agent) const {
  Player_G* p = PlayerOf(agent);
  return p ? p->GetPlayerIndex() : -1;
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

void CharactersForCreatures_G::SetLinkedObjectScale(Agent_K& agent, float scale) const {
  if (Creatures_G* c = GetCreature(agent)) c->LinkedObjectScale = scale;
}

uint32_t CharactersForCreatures_G::GetClassKindFlags(Agent_K& agent) const { return agent.agentFlags; }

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

long CharactersForCreatures_G::GetMainPlayerViewport() const {
  Player_G* p = Player_G::GetIndAgent(0);
  return p && p->GetGame().GetPtr() ? p->GetPlayerIndex() : -1;
}

void CharactersForCreatures_G::Install() { CreatureGameServices_G::Install(&kCharacters); }

void CharactersForCreatures_G::Uninstall() { CreatureGameServices_G::Install(nullptr); }
