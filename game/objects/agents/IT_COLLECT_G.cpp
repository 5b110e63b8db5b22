/*
 * Keeps the list of collectables and passes flight orders on to their movers. Registration lists
 * the object and records its node's position as home, the place the mover returns it to when its
 * target is cleared. Lookups by index or node and the mass reset go through that shared list.
 */
#include "game/objects/agents/IT_COLLECT_G.h"

#include "engine/core/ClassManager_K.h"
#include "game/objects/agents/IT_COLLECTMove_G.h"

ObjectList_G<IT_COLLECT_G> IT_COLLECT_G::STC_Instances;

IT_COLLECT_G::IT_COLLECT_G() {
  agentFlags |= kKindCollect;
  // A collectable plays sounds: its sound class comes from its node.
  classFlags |= kSoundClassFromNode;
}

// Unregistering also removes the object, and the temporary one in InitClass was never listed, so
// Remove has to accept an absent entry.
IT_COLLECT_G::~IT_COLLECT_G() { RemoveFromStaticList(); }

void IT_COLLECT_G::AddToStaticList() { STC_Instances.Add(this); }

void IT_COLLECT_G::RemoveFromStaticList() { STC_Instances.Remove(this); }

void IT_COLLECT_G::RegisterWithGame(Game_KHdl& game) {
  AddToStaticList();
  ObjectAgent_G::RegisterWithGame(game);
  // Read after the base class has registered; without a node the home position keeps its earlier
  // value.
  if (const Node_K* node = GetNode().GetPtr()) homePosition = node->GetWorldTranslation();
}

void IT_COLLECT_G::UnRegisterFromGame(Game_KHdl& game) {
  RemoveFromStaticList();
  ObjectAgent_G::UnRegisterFromGame(game);
}

IT_COLLECTMove_G* IT_COLLECT_G::GetCollectMove() const {
  return dynamic_cast<IT_COLLECTMove_G*>(GetObjectMove().GetPtr());
}

void IT_COLLECT_G::GotoPlayer(Player_G* player) {
  // A null player sends a flying collectable home; without a mover of the right type nothing
  // happens.
  if (IT_COLLECTMove_G* move = GetCollectMove()) move->SetTargetPlayer(player);
}

unsigned long IT_COLLECT_G::GetAgentCount() { return STC_Instances.GetSize(); }

IT_COLLECT_G* IT_COLLECT_G::GetIndAgent(unsigned long i) { return STC_Instances.Get(i); }

long IT_COLLECT_G::GetIdFromCollect(const Node_K* node) { return STC_Instances.IndexOfNode(node); }

IT_COLLECT_G* IT_COLLECT_G::GetCollect(const Node_K* node) { return STC_Instances.GetByNode(node); }

void IT_COLLECT_G::ResetAllGotoPlayer(Player_G* player) {
  if (!player) return;
  for (IT_COLLECT_G* c : STC_Instances) {
    IT_COLLECTMove_G* move = c->GetCollectMove();
    // Only collectables flying to this player are sent home; those bound for another keep their
    // target.
    if (move && move->GetTargetPlayer() == player) move->SetTargetPlayer(nullptr);
  }
}

void IT_COLLECT_G::WaitBeforeToTake(const Node_KHdl&, float, const Vec3f&) {}
void IT_COLLECT_G::ChangePos(const Vec3f&) {}

ABC_CategoryList IT_COLLECT_G::categories;
BaseObject_K* IT_COLLECT_G::NewObject() { return NewObjectOf<IT_COLLECT_G>(); }
void IT_COLLECT_G::InitClass() {
  ObjectAgent_G::InitClass();
  // The class is declared on a temporary instance; it declares no behaviour
  // of its own, and leaves no trace in the class's list.
  IT_COLLECT_G declared;
}

void IT_COLLECT_G::FlushInstances() { STC_Instances.Flush(); }
