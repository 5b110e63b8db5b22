/*
 * Keeps the player a collectable flies to, and puts the collectable back at its home position when
 * that target is cleared.
 */
#include "game/objects/agents/IT_COLLECTMove_G.h"

#include "engine/core/ClassManager_K.h"
#include "game/characters/Player_G.h"
#include "game/objects/agents/IT_COLLECT_G.h"

BaseObject_K* IT_COLLECTMove_G::NewObject() { return NewObjectOf<IT_COLLECTMove_G>(); }

bool IT_COLLECTMove_G::factorDone = false;

void IT_COLLECTMove_G::SetTargetPlayer(Player_G* player) {
  if (player) {
    target_ = Agent_KHdl(player->GetHandle());
    flightSpeed = VEC3F_NULL;
    return;
  }
  // Clearing when no target was set stops here, so a collectable that never flew is not moved.
  if (target_.IsNull()) return;
  target_ = Agent_KHdl();
  auto* collect = dynamic_cast<IT_COLLECT_G*>(GetAgent().GetPtr());
  Node_K* node = collect ? collect->GetNode().GetPtr() : nullptr;
  if (!node) return;
  node->SetFromWorldTrans(collect->homePosition);
  node->Changed();
  node->Update();
}

Player_G* IT_COLLECTMove_G::GetTargetPlayer() const { return dynamic_cast<Player_G*>(target_.GetPtr()); }
