/*
 * When its game is activated, walks the list of creatures and sets the spawned characters of that
 * game running again through their spawn points.
 */
#include "game/characters/EnemyGenerator_G.h"

#include "engine/core/ClassManager_K.h"
#include "game/characters/EnemyDummyGen.h"
#include "game/characters/Friends_G.h"

BaseObject_K* EnemyGenerator_G::NewObject() { return NewObjectOf<EnemyGenerator_G>(); }

void EnemyGenerator_G::ActionOnActivate() {
  ObjectGame_K::ActionOnActivate();
  for (long i = 0; i < Creatures_G::GetAgentCount(); ++i) {
    auto* character = dynamic_cast<Friends_G*>(Creatures_G::GetIndAgent(i));
    EnemyDummyGen* spawn = character ? character->GetSpawnPoint() : nullptr;
    // While a point's agent is null or another character's, that character is passed over, so only
    // generated ones are restored.
    if (spawn && spawn->agent == Agent_KHdl(character->GetHandle()) && character->GetGame() == game_)
      spawn->KeepRunning(*character);
  }
}
