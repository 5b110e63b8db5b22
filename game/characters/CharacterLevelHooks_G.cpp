// The characters' answers to the game script manager while levels load and
// run: the enemy generator, the rumble, the players' head-up displays, the
// friend list and the debug teleport.
#include "game/characters/CharacterLevelHooks_G.h"

#include "engine/core/Math3D_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "game/characters/EnemyGenerator_G.h"
#include "game/characters/Friends_G.h"
#include "game/characters/Player_G.h"
#include "game/characters/VibrationManager_C.h"
#include "game/core/DevCommands_G.h"
#include "game/core/LevelHooks_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreaturesMove_G.h"

namespace {

// The friend characters: the creatures that are friends, in creature order.
long FriendCount() {
  long n = 0;
  for (long i = 0; i < Creatures_G::GetAgentCount(); ++i)
    if (dynamic_cast<Friends_G*>(Creatures_G::GetIndAgent(i))) ++n;
  return n;
}

ABC_Agent* FriendAt(long k) {
  for (long i = 0; i < Creatures_G::GetAgentCount(); ++i)
    if (auto* f = dynamic_cast<Friends_G*>(Creatures_G::GetIndAgent(i)); f && k-- == 0) return f;
  return nullptr;
}

}  // namespace

void ProvideCharacterLevelHooks_G() {
  // "SWitchEnemies": the current game's generator's flag byte.
  GetDevCommandHooks_G().switchEnemies = [] {
    auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
    auto* gen = sm ? dynamic_cast<EnemyGenerator_G*>(ResolveHandle_K(sm->GetGameManager(ScriptManager_G::kEnemyGenerator)))
                   : nullptr;
    if (gen) gen->flag = gen->flag ? 0 : 1;
  };
  LevelHooks_G& h = GetLevelHooks_G();
  h.flushEnemies = [](BaseObject_K* g) {
    if (auto* gen = dynamic_cast<EnemyGenerator_G*>(g)) gen->Flush();
  };
  h.parseEnemies = [](BaseObject_K* g, Node_K* node) {
    if (auto* gen = dynamic_cast<EnemyGenerator_G*>(g)) gen->ParseHierarchy(node, nullptr);
  };
  h.enemiesStreamRemoving = [](BaseObject_K* g, Node_K* node) {
    if (auto* gen = dynamic_cast<EnemyGenerator_G*>(g)) gen->StreamRemoving(node->GetNodeHdl());
  };
  h.playVibration = [](BaseObject_K* m, ABC_Agent* player, long pattern, unsigned char strength) {
    if (auto* mgr = dynamic_cast<VibrationManager_C*>(m)) mgr->Play(player, pattern, strength);
  };
  h.stopVibration = [](BaseObject_K* m, ABC_Agent* player) {
    if (auto* mgr = dynamic_cast<VibrationManager_C*>(m)) mgr->StopVibration(player);
  };
  h.stopAllVibrations = [](BaseObject_K* m) {
    if (auto* mgr = dynamic_cast<VibrationManager_C*>(m)) mgr->StopAllVibrations();
  };
  h.updateNeedToBeDrawn = [](ABC_Agent* a) {
    if (auto* player = dynamic_cast<Player_G*>(a)) player->UpdateNeedToBeDrawn();
  };
  h.gameShownAgain = [](const Game_K* game) {
    // Those asleep, or kept still by the creature manager, refuse the restore.
    for (long i = 0; i < Creatures_G::GetAgentCount(); ++i)
      if (Creatures_G* c = Creatures_G::GetIndAgent(i); c && c->GetGame().GetPtr() == game) c->Restore();
  };
  h.friendCount = FriendCount;
  h.friendAt = FriendAt;
  h.teleportPlayer = [](ABC_Agent* a, const float to[3]) {
    auto* player = dynamic_cast<Player_G*>(a);
    if (CreaturesMove_G* mover = player ? player->MoveCache : nullptr) {
      mover->teleportRequest = 1;
      mover->teleportTarget = Vec3f(to[0], to[1], to[2]);
    }
  };
}
