/*
 * Registers the creature classes by name, two as plain classes and one as an agent class with its
 * own init function, and installs a hook that finds the main player's parameter base.
 */
#include "game/creatures/CreatureClasses_G.h"

#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "game/core/DevCommands_G.h"
#include "game/core/GameClassFactories_G.h"
#include "game/creatures/CreaturesBoneManip.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"

void ProvideCreatureClasses_G() {
  ProvideGameClass_G("CreaturesMove_G", CreaturesMove_G::NewObject);
  ProvideGameClass_G("CreaturesBoneManip", CreaturesBoneManip::NewObject);
  ProvideGameAgentClass_G("Creatures_G", Creatures_G::NewObject, Creatures_G::InitClass, &Creatures_G::categories);
  // "PlayerPP" without a character tunes the main player: the first game's
  // first player.
  GetDevCommandHooks_G().mainPlayerParameterBase = [] {
    // Looked up afresh on each call, so no pointer is kept from one game to the next.
    Game_K* game = gData.GameMgr && gData.GameMgr->GetGameCount() > 0 ? gData.GameMgr->GetGame(0) : nullptr;
    const auto* player = game ? dynamic_cast<const Creatures_G*>(game->GetPlayer(0).GetPtr()) : nullptr;
    // -1 means no manager, no game, or a player 0 that is not a Creatures_G, where the cast gives
    // null.
    return player ? static_cast<long>(player->ParameterBase) : -1L;
  };
}
