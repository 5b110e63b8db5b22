#include "game/characters/Player_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/DynPtrArray_K.h"

ABC_CategoryList Player_G::categories;

namespace {
DynPtrArray_K<Player_G*, 4, 4> players;
}  // namespace

BaseObject_K* Player_G::NewObject() { return NewObjectOf<Player_G>(); }

void Player_G::InitClass() { Friends_G::InitClass(); }

Player_G::Player_G() { agentFlags |= kKindPlayer; }

Player_G::~Player_G() { RemoveFromPlayers(); }

void Player_G::RegisterWithGame(Game_KHdl& game) {
  Friends_G::RegisterWithGame(game);
  for (long i = 0; i < players.GetSize(); ++i)
    if (players[i] == this) return;
  players.Add(this);
}

void Player_G::UnRegisterFromGame(Game_KHdl& game) {
  RemoveFromPlayers();
  Friends_G::UnRegisterFromGame(game);
}

void Player_G::RemoveFromPlayers() {
  for (long i = 0; i < players.GetSize(); ++i) {
    if (players[i] != this) continue;
    players.Remove(i);
    players.Minimize();
    return;
  }
}

long Player_G::GetNbPlayers() { return players.GetSize(); }

Player_G* Player_G::GetIndAgent(unsigned long i) {
  return i < static_cast<unsigned long>(players.GetSize()) ? players[static_cast<long>(i)] : nullptr;
}
