#pragma once
// Small helpers the state functions share: the creature's agent, whether it
// is a player (asked once), the go-to idiom and horizontal lengths.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"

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
  if (Creatures_G* c = StateCreature(m)) return c->GetPersoHeight();
  return m->agentPtr ? CreatureGameServices_G::Get().GetPersoHeight(*m->agentPtr) : 1.0f;
}

inline bool StateHasRope(CreaturesMove_G* m) {
  if (Creatures_G* c = StateCreature(m)) return c->HasRope();
  return m->agentPtr && CreatureGameServices_G::Get().HasRope(*m->agentPtr);
}
