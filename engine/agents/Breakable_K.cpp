/*
 * Runs a second mover for the fragments beside the object's own. Init makes it, UseNode prepares
 * it from the own mover, and RegisterWithGame declares it to the game and names this agent as its
 * owner. AF_BROKEN then decides which of the two Suspend and Restore work on, until Reset clears
 * it.
 */
#include "engine/agents/Breakable_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/scene/SceneGames_K.h"
#include "engine/core/CoreGlobals_K.h"

ABC_CategoryList Breakable_K::categories;

BaseObject_K* Breakable_K::NewObject() { return NewObjectOf<Breakable_K>(); }

void Breakable_K::InitClass() {
  Throwable_K::InitClass();
  Breakable_K temp;
}

Breakable_K::Breakable_K() { classFlags |= AF_MAKES_BREAKER; }

Breakable_K::~Breakable_K() = default;

// Null when there is no breaker or when the mover held is of another type.
ObjectsBreak_K* Breakable_K::GetBreaker() const { return dynamic_cast<ObjectsBreak_K*>(breaker_.GetPtr()); }

void Breakable_K::Init() {
  Throwable_K::Init();
  if ((classFlags & AF_MAKES_BREAKER) && gCore->ClassMgr) breaker_ = gCore->ClassMgr->NewObject("ObjectsBreak_K");
}

bool Breakable_K::MarkHandles() {
  if (!MovingAgent_K::MarkHandles()) return false;
  if (ObjectsMove_K* b = breaker_.GetPtr()) b->MarkHandles();
  return true;
}

void Breakable_K::UseNode(Node_KHdl& node) {
  MovingAgent_K::UseNode(node);
  if (ObjectsBreak_K* b = GetBreaker()) b->InitObjectBreak(ObjectThrow_KHdl(mover_));
}

void Breakable_K::RegisterWithGame(Game_KHdl& game) {
  MovingAgent_K::RegisterWithGame(game);
  ObjectsMove_K* b = breaker_.GetPtr();
  if (!b) return;
  if (SceneGames_K* g = SceneGames_K::Get(); g && !game.IsNull()) g->DeclareObjectManipulator(game, breaker_, true);
  b->GetAgent() = Agent_KHdl(GetHandle());
}

void Breakable_K::UnRegisterFromGame(Game_KHdl& game) {
  MovingAgent_K::UnRegisterFromGame(game);
  if (SceneGames_K* g = SceneGames_K::Get(); g && !game.IsNull() && breaker_.IsValid())
    g->DeclareObjectManipulator(game, breaker_, false);
}

void Breakable_K::Reset() {
  Throwable_K::Reset();
  // Cleared so that the next Restore takes the whole object's path again.
  classFlags &= ~AF_BROKEN;
  if (ObjectsMove_K* b = breaker_.GetPtr()) {
    b->Reset();
    b->Deactivate();
  }
}

// The count is read only at the call: with 3 pieces in use the breaker is switched on, with 0 off.
void Breakable_K::RunBreaker() {
  ObjectsMove_K* b = breaker_.GetPtr();
  if (!b) return;
  if (b->GetNbPiecesInUse() > 0)
    b->Activate();
  else
    b->Deactivate();
}

void Breakable_K::Suspend() {
  // An object in flight is not suspended, so its movement isn't cut off midway.
  if (classFlags & AF_IN_FLIGHT) return;
  MovingAgent_K::Suspend();
  if (classFlags & AF_BROKEN) RunBreaker();
}

void Breakable_K::Restore() {
  if (!(classFlags & AF_BROKEN)) {
    MovingAgent_K::Restore();
    return;
  }
  // Broken: the whole object's mover and player stay off.
  MovingAgent_K::Suspend();
  RunBreaker();
}
