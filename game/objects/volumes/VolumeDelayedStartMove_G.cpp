/*
 * Polls the players pending in a delayed-start volume and fires the volume's reaction when each is
 * ready. Every update reads the volume's Pending bytes: a player who is not ready keeps his byte
 * and is tried again, one who is gone loses it, and with none left the mover switches itself off.
 */
#include "game/objects/volumes/VolumeDelayedStartMove_G.h"

#include "engine/core/ClassManager_K.h"
#include "game/characters/Player_G.h"
#include "game/core/GlobalScriptManager_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/MoveStates.h"
#include "game/objects/volumes/VolumeDelayedStart_G.h"

BaseObject_K* VolumeDelayedStartMove_G::NewObject() { return NewObjectOf<VolumeDelayedStartMove_G>(); }

void VolumeDelayedStartMove_G::Update(float) {
  VolumeDelayedStart_G* v = volume;
  bool any = false;
  if (v)
    for (uint8_t p : v->Pending) any = any || p != 0;
  // A missing volume also ends here, so the loop below can use the pointer unchecked. The volume's
  // Entering activates the mover again.
  if (!any) {
    Deactivate();
    return;
  }
  ScriptManager_G* sm = global_script_manager_g::Sm();
  for (long i = 0; i < VolumeDelayedStart_G::kMaxPlayers; ++i) {
    if (!v->Pending[i]) continue;
    auto* player = sm ? dynamic_cast<Player_G*>(sm->GetMainPlayer(i)) : nullptr;
    if (player)
      TestDelayedStart(player);
    else
      v->Pending[i] = 0;
  }
}

bool VolumeDelayedStartMove_G::TestDelayedStart(Player_G* player) {
  VolumeDelayedStart_G* v = volume;
  if (!v || !player) return false;
  auto* m = dynamic_cast<CreaturesMove_G*>(player->GetObjectMove().GetPtr());
  if (!m) return false;
  const MOVE_STATES s = m->currentState;
  const uint32_t flags = g_StateInfos[s].flags;
  ScriptManager_G* sm = global_script_manager_g::Sm();
  const bool dead = sm && sm->GetVitals().IsPlayerDead();
  // A hurt or dead player, or one in the CHECKPOINT state, has to wait; a volume that does not
  // hold back has already reacted on entry.
  if ((flags & STATEFLAG_HURT) || dead || s == CHECKPOINT || !v->InactiveWhileJumping) return false;
  // In the air: a fall that hurts is still coming, or the ground is not yet
  // within half the character's height.
  if ((flags & STATEFLAG_JUMP) && ((m->eventFlags & creature_state_tools::kJumpDescendEvent) ||
                                   !(m->heightAboveGround < 0.5f * player->GetPersoHeight())))
    return false;
  // Coming from a jump state, the player is now less than half his height above ground: under 0.9
  // for a height of 1.8.
  const long index = player->GetPlayerIndex();
  v->DelayedEntering(Agent_KHdl(player->GetHandle()));
  if (index >= 0 && index < VolumeDelayedStart_G::kMaxPlayers) v->Pending[index] = 0;
  return true;
}
