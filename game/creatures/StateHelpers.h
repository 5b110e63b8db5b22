#pragma once
// Small helpers the state functions share: the creature's agent, whether it
// is a player (asked once), the go-to idiom and horizontal lengths.
#include <cmath>
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/creatures/ImpactStates.h"

// The creature agent of the mover, null without.
inline Creatures_G* StateCreatureOf(CreaturesMove_G* m) {
  m->UpdateFastPtrs();
  return m->agentPtr ? CreatureGameServices_G::Get().GetCreature(*m->agentPtr) : nullptr;
}

inline bool StateIsPlayer(CreaturesMove_G* m) { return m->isPlayerKnown ? m->isPlayer != 0 : m->GetIsPlayerFlag(); }

// Goes to the state (restarting it when current); 1, as a state's result.
inline int32_t StateGoTo(CreaturesMove_G* m, MOVE_STATES s) {
  m->GoToState(s);
  return 1;
}

inline float HorizontalLength(Vec3f v) {
  v.y = 0.0f;
  return v.GetNorm();
}

// The creature agent: the game's answer, else the agent itself when it is
// one; null without.
inline Creatures_G* StateCreature(CreaturesMove_G* m) {
  if (Creatures_G* c = StateCreatureOf(m)) return c;
  return dynamic_cast<Creatures_G*>(m->agentPtr);
}

// The creature's height, and whether it walks ropes and beams: its agent's
// answers (a plain creature's without an agent).
inline float StatePersoHeight(CreaturesMove_G* m) {
  m->UpdateFastPtrs();
  if (Creatures_G* c = StateCreature(m)) return c->GetPersoHeight();
  return m->agentPtr ? CreatureGameServices_G::Get().GetPersoHeight(*m->agentPtr) : 1.0f;
}

inline bool StateHasRope(CreaturesMove_G* m) {
  if (Creatures_G* c = StateCreature(m)) return c->HasRope();
  return m->agentPtr && CreatureGameServices_G::Get().HasRope(*m->agentPtr);
}

// The ground kind of a surface's collision flags (bits 22 to 25 of the low
// word).
inline uint32_t GroundKindOf(uint64_t flags) { return (static_cast<uint32_t>(flags) >> 22) & 0xF; }

// Moves v toward the target by the share 1 - base^(-dt / 0.033) of the gap
// (a base given per thirtieth of a second), taking the target once the
// squared gap is below 1e-6.
inline Vec3f StateSmoothToward(const Vec3f& v, const Vec3f& target, float base, float dt) {
  const Vec3f gap = target - v;
  if (gap.GetNorm2() < 0.000001f) return target;
  return v + gap * (1.0f - std::pow(base, -dt / 0.033f));
}

// The agent's ability to double-jump.
inline bool StateHasDoubleJump(CreaturesMove_G* m) {
  if (Creatures_G* c = StateCreatureOf(m)) return c->HasDoubleJump();
  return m->agentPtr && CreatureGameServices_G::Get().HasDoubleJump(*m->agentPtr);
}

// The hits the ground states test as one group: a player's impact, a hidden
// enemy's hit and an enemy's; true when one was taken.
inline bool StateHits(CreaturesMove_G* m) {
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (m->eventFlags & 0x4) return StateGoTo(m, IMPACTHIDE);
  if (PST_DoesImpactEnemy(m)) return StateGoTo(m, IMPACTENEMIES);
  return false;
}
