/*
 * Decides whether an agent's entry triggers the volume's reaction at once or waits for a player to
 * land. Init makes the companion mover and links it back, registration reads the hold-back setting
 * from the node, and Entering marks the player's byte in Pending. The companion reads those bytes
 * and calls DelayedEntering later, while leaving or a reset clears them.
 */
#include "game/objects/volumes/VolumeDelayedStart_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Node_K.h"
#include "game/characters/Player_G.h"
#include "game/core/ExtScript_G.h"
#include "game/objects/volumes/VolumeDelayedStartMove_G.h"

ABC_CategoryList VolumeDelayedStart_G::categories;

BaseObject_K* VolumeDelayedStart_G::NewObject() { return NewObjectOf<VolumeDelayedStart_G>(); }

void VolumeDelayedStart_G::InitClass() {
  VolumeAgent_K::InitClass();
  // The usual temporary instance: it declares no behaviour of its own.
  VolumeDelayedStart_G declared;
}

VolumeDelayedStart_G::~VolumeDelayedStart_G() {
  // The companion may outlive the volume until it is collected: it must not
  // look at a volume that is gone.
  if (VolumeDelayedStartMove_G* move = GetDelayedStartMove()) {
    move->volume = nullptr;
    move->Deactivate();
  }
}

void VolumeDelayedStart_G::Init() {
  VolumeAgent_K::Init();
  for (uint8_t& p : Pending) p = 0;
  InactiveWhileJumping = 0;
  // Without a class manager there is no companion, which is why its users test GetDelayedStartMove
  // for null.
  if (!gData.ClassMgr) return;
  DelayedStartMove = gData.ClassMgr->NewObject("VolumeDelayedStartMove_G");
  if (VolumeDelayedStartMove_G* move = GetDelayedStartMove()) move->volume = this;
}

bool VolumeDelayedStart_G::MarkHandles() {
  if (!VolumeAgent_K::MarkHandles()) return false;
  // The companion is held by handle, so the volume passes the marking on to it.
  if (BaseObject_K* move = DelayedStartMove.GetPtr()) move->MarkHandles();
  return true;
}

void VolumeDelayedStart_G::Reset() {
  VolumeAgent_K::Reset();
  // A companion still active finds no byte set at its next update and switches itself off.
  for (uint8_t& p : Pending) p = 0;
}

void VolumeDelayedStart_G::RegisterWithGame(Game_KHdl& game) {
  VolumeAgent_K::RegisterWithGame(game);
  char value[kExtWordSize] = {};
  // Only the keyword's presence counts; the value read with it is not used.
  InactiveWhileJumping = EXT_Getparameter(GetNode().GetPtr(), "INACTIVEWHILEJUMPING", value) ? 1 : 0;
}

VolumeDelayedStartMove_G* VolumeDelayedStart_G::GetDelayedStartMove() const {
  return dynamic_cast<VolumeDelayedStartMove_G*>(DelayedStartMove.GetPtr());
}

void VolumeDelayedStart_G::Entering(const Agent_KHdl& agent) {
  Agent_K* a = agent.GetPtr();
  if (!a) return;
  // Agents that are not players are not held back, even by a volume that waits for landings.
  if (!(a->agentFlags & kKindPlayer)) {
    DelayedEntering(agent);
    return;
  }
  auto* player = dynamic_cast<Player_G*>(a);
  // A player without a mover has no state to judge a landing by, so his entry is ignored.
  if (!player || !player->GetObjectMove().GetPtr()) return;
  const long index = player->GetPlayerIndex();
  // Only four players have a byte: any other reacts at once.
  if (index < 0 || index >= kMaxPlayers) {
    DelayedEntering(agent);
    return;
  }
  // The byte is set even when the reaction follows at once; it then stays set until the player
  // leaves or the volume is reset.
  Pending[index] = 1;
  if (InactiveWhileJumping) {
    // Activated on each held entry, because the companion stops itself once nobody is pending.
    if (VolumeDelayedStartMove_G* move = GetDelayedStartMove()) move->Activate();
    return;
  }
  DelayedEntering(agent);
}

void VolumeDelayedStart_G::Exiting(const Agent_KHdl& agent) {
  Agent_K* a = agent.GetPtr();
  if (!a || !(a->agentFlags & kKindPlayer)) return;
  auto* player = dynamic_cast<Player_G*>(a);
  const long index = player ? player->GetPlayerIndex() : -1;
  // Leaving before the landing cancels the held reaction. Indices 0 to 3 have a byte; the -1 of a
  // failed cast is skipped.
  if (index >= 0 && index < kMaxPlayers) Pending[index] = 0;
}
