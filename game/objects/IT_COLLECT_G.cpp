/*
 * Keeps a static list of collectables and walks it for counts, index lookups and stopping flights.
 * RegisterWithGame enters an object, and UnRegisterFromGame or the destructor takes it out. The
 * flying itself is left to the mover, which GotoPlayer only gives a target.
 */
#include "game/objects/IT_COLLECT_G.h"

#include "engine/core/ClassManager_K.h"
#include "game/objects/IT_COLLECTMove_G.h"

DynPtrArray_K<IT_COLLECT_G*, 8, 4> IT_COLLECT_G::STC_Instances;

IT_COLLECT_G::IT_COLLECT_G() { agentFlags |= kKindCollect; }

// Covers an object destroyed while still listed; after a normal unregister the search finds
// nothing.
IT_COLLECT_G::~IT_COLLECT_G() { RemoveFromStaticList(); }

void IT_COLLECT_G::AddToStaticList() {
  // Registering twice must not leave two entries, because removal takes out just the first match.
  for (long i = 0; i < STC_Instances.GetSize(); ++i)
    if (STC_Instances[i] == this) return;
  STC_Instances.Add(this);
}

void IT_COLLECT_G::RemoveFromStaticList() {
  for (long i = 0; i < STC_Instances.GetSize(); ++i) {
    if (STC_Instances[i] != this) continue;
    STC_Instances.Remove(i);
    break;
  }
  if (STC_Instances.GetSize() == 0) STC_Instances.Minimize();
}

void IT_COLLECT_G::RegisterWithGame(Game_KHdl& game) {
  AddToStaticList();
  ObjectAgent_G::RegisterWithGame(game);
  // homePosition keeps its old value when the node does not resolve.
  if (const Node_K* node = GetNode().GetPtr()) homePosition = node->GetWorldTranslation();
}

void IT_COLLECT_G::UnRegisterFromGame(Game_KHdl& game) {
  RemoveFromStaticList();
  ObjectAgent_G::UnRegisterFromGame(game);
}

IT_COLLECTMove_G* IT_COLLECT_G::GetCollectMove() const {
  // Null for a mover of another class, hence the tests in the callers.
  return dynamic_cast<IT_COLLECTMove_G*>(GetObjectMove().GetPtr());
}

void IT_COLLECT_G::GotoPlayer(Player_G* player) {
  if (IT_COLLECTMove_G* move = GetCollectMove()) move->SetTargetPlayer(player);
}

unsigned long IT_COLLECT_G::GetAgentCount() { return static_cast<unsigned long>(STC_Instances.GetSize()); }

IT_COLLECT_G* IT_COLLECT_G::GetIndAgent(unsigned long i) {
  return static_cast<long>(i) < STC_Instances.GetSize() ? STC_Instances[static_cast<long>(i)] : nullptr;
}

void IT_COLLECT_G::ResetAllGotoPlayer(Player_G* player) {
  // A null player would otherwise match the movers that have no target.
  if (!player) return;
  for (long i = 0; i < STC_Instances.GetSize(); ++i) {
    IT_COLLECTMove_G* move = STC_Instances[i]->GetCollectMove();
    if (move && move->GetTargetPlayer() == player) move->SetTargetPlayer(nullptr);
  }
}

void IT_COLLECT_G::WaitBeforeToTake(const Node_KHdl&, float, const Vec3f&) {}
void IT_COLLECT_G::ChangePos(const Vec3f&) {}

ABC_CategoryList IT_COLLECT_G::categories;
BaseObject_K* IT_COLLECT_G::NewObject() { return NewObjectOf<IT_COLLECT_G>(); }
void IT_COLLECT_G::InitClass() { ObjectAgent_G::InitClass(); }
