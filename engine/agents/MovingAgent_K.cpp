/*
 * Ties an agent to the mover that drives its node. The agent adopts a mover in Init, UseNode
 * passes the node on to it, and RegisterWithGame makes it the node's updater. Adoption alone gives
 * the mover no node, so SetObjectMove has to come before UseNode. Unregistering lets go of the
 * mover, and a later registration needs a newly adopted one.
 */
#include "engine/agents/MovingAgent_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/scene/SceneGames_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {
// A throw under way, or an agent that keeps its players on suspension.
constexpr uint32_t kNotSuspended =
    static_cast<uint32_t>(MovingAgent_K::AF_IN_FLIGHT) | AnimatedAgent_K::AF_KEEP_PLAYER_ON_SUSPEND;
}  // namespace

ABC_CategoryList MovingAgent_K::categories;

BaseObject_K* MovingAgent_K::NewObject() { return NewObjectOf<MovingAgent_K>(); }

void MovingAgent_K::InitClass() {
  AnimatedAgent_K::InitClass();
  MovingAgent_K temp;
}

MovingAgent_K::MovingAgent_K() { classFlags |= AF_OBJECT_MOVE; }

MovingAgent_K::~MovingAgent_K() = default;

void MovingAgent_K::MakeMover(const char* cls) {
  // A class that is not registered has a negative index.
  if (!gCore->ClassMgr || gCore->ClassMgr->GetClassIndex(Name_K(cls)) < 0) return;
  SetObjectMove(gCore->ClassMgr->NewObject(Name_K(cls)));
}

void MovingAgent_K::Init() {
  AnimatedAgent_K::Init();
  if (classFlags & AF_OBJECT_MOVE) MakeMover("ObjectMove_K");
}

void MovingAgent_K::SetObjectMove(const BaseObject_KHdl& mover) {
  const ObjectMove_KHdl h(mover);
  ObjectMove_K* m = h.GetPtr();
  // A null handle or an object of another class leaves the mover already held in place.
  if (!m) return;
  mover_ = h;
  m->GetAgent() = Agent_KHdl(GetHandle());
  classFlags |= AF_HAS_MOVER;
}

bool MovingAgent_K::MarkHandles() {
  if (!AnimatedAgent_K::MarkHandles()) return false;
  if (ObjectMove_K* m = mover_.GetPtr()) m->MarkHandles();
  return true;
}

void MovingAgent_K::UseNode(Node_KHdl& node) {
  AnimatedAgent_K::UseNode(node);
  if (ObjectMove_K* m = mover_.GetPtr()) m->SetNodeObject(node, 0);
}

void MovingAgent_K::Suspend() {
  // Either bit is enough to refuse, and the base is then not suspended either, so agent and mover
  // stay in step.
  if (classFlags & kNotSuspended) return;
  if (ObjectMove_K* m = mover_.GetPtr()) m->Deactivate();
  AnimatedAgent_K::Suspend();
}

void MovingAgent_K::Restore() {
  if (classFlags & AF_NO_PLAYER_ON_RESTORE) return;
  if (ObjectMove_K* m = mover_.GetPtr()) m->Activate();
  AnimatedAgent_K::Restore();
}

void MovingAgent_K::RegisterWithGame(Game_KHdl& game) {
  AnimatedAgent_K::RegisterWithGame(game);
  SceneGames_K* g = game.IsNull() ? nullptr : SceneGames_K::Get();
  if (!g || !mover_.IsValid()) return;
  // The mover, not the node manipulator, updates the node.
  g->DeclareObjectManipulator(game, mover_, true);
  g->DeclareNodeManipulator(game, node_, false);
}

void MovingAgent_K::UnRegisterFromGame(Game_KHdl& game) {
  SceneGames_K* g = game.IsNull() ? nullptr : SceneGames_K::Get();
  // The node manipulator is declared again here, the reverse of the registration.
  if (g) g->DeclareNodeManipulator(game, node_, true);
  AnimatedAgent_K::UnRegisterFromGame(game);
  if (!mover_.IsValid()) return;
  if (g) g->DeclareObjectManipulator(game, mover_, false);
  mover_ = ObjectMove_KHdl();
}
