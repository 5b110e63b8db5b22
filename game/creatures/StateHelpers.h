#pragma once
// Small helpers the state functions share: the creature's agent, whether it
// is a player (asked once), the go-to idiom and horizontal lengths.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreaturesMove_G.h"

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
