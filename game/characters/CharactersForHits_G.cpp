/*
 * Answers the hit code's questions by casting the struck agent to a player or an enemy. Player
 * points go to the player itself, while release and grace live in its mover; enemy answers come
 * from the settings its keyword lines filled. An agent of the wrong class gives false or is left
 * alone.
 */
#include "game/characters/CharactersForHits_G.h"

#include "game/characters/Enemies_G.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"

namespace {
const CharactersForHits_G kHitServices;

// Null covers three cases: no player, a player without a mover, and a mover of another class.
// Callers must test for it.
PlayerMove_G* PlayerMoverOf(Agent_K& agent) {
  auto* p = dynamic_cast<Player_G*>(&agent);
  return p ? dynamic_cast<PlayerMove_G*>(p->GetObjectMove().GetPtr()) : nullptr;
}
}  // namespace

// False means either that the agent is no player or that SetImpact itself returned false.
bool CharactersForHits_G::SetPlayerImpact(Agent_K& agent, long points) const {
  auto* p = dynamic_cast<Player_G*>(&agent);
  return p && p->SetImpact(points);
}

bool CharactersForHits_G::IsReleased(Agent_K& agent) const {
  PlayerMove_G* m = PlayerMoverOf(agent);
  return m && m->released;
}

void CharactersForHits_G::SetAttackGrace(Agent_K& agent, float seconds) const {
  if (PlayerMove_G* m = PlayerMoverOf(agent)) m->attackGrace = seconds;
}

bool CharactersForHits_G::GetEnemySettings(Agent_K& agent, EnemyHitSettings_G& s) const {
  auto* e = dynamic_cast<Enemies_G*>(&agent);
  if (!e) return false;
  s.stickImpact = e->stickImpact;
  s.punchImpact = e->punchImpact;
  s.bombImpact = e->bombImpact;
  // Asked through the virtual method rather than the field, so a class derived from Enemies_G can
  // answer for itself.
  s.ballImpact = e->HasBallImpactable();
  s.stickEject = e->stickEject;
  s.punchEject = e->punchEject;
  // The braces fill the jump by position, so height, length, speed must stay in that order.
  s.stickJump = {e->stickEjectJump.height, e->stickEjectJump.length, e->stickEjectJump.speed};
  s.punchJump = {e->punchEjectJump.height, e->punchEjectJump.length, e->punchEjectJump.speed};
  s.impactFx = e->impactFx;
  s.ejectFx = e->ejectFx;
  s.dazedTime = e->dazedTime;
  s.dazedImpact = e->dazedImpact;
  s.chargeAttack = e->chargeAttack;
  return true;
}

void CharactersForHits_G::SetLastHitPosition(Agent_K& agent, const Vec3f& pos) const {
  if (auto* e = dynamic_cast<Enemies_G*>(&agent)) e->lastHitPosition = pos;
}

void CharactersForHits_G::KillEnemy(Agent_K& agent) const {
  if (auto* e = dynamic_cast<Enemies_G*>(&agent)) e->KillEnemy();
}

void CharactersForHits_G::Install() { CreatureHitServices_G::Install(&kHitServices); }

void CharactersForHits_G::Uninstall() { CreatureHitServices_G::Install(nullptr); }
