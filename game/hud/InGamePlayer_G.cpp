/*
 * Makes the player's display and stores the handles its sight page resolves at each check.
 */
#include "game/hud/InGamePlayer_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* InGamePlayer_G::NewObject() { return NewObjectOf<InGamePlayer_G>(); }

void InGamePlayer_G::SetPlayer(const Agent_KHdl& agent, long index, const Game_KHdl& inGame) {
  player = agent;
  playerIndex = index;
  game = inGame;
}
