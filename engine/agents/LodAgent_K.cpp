#include "engine/agents/LodAgent_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/scene/SceneGames_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {
// Thrown and in flight, or never suspended: a suspension leaves it running.
constexpr uint32_t kNotSuspended = 0x10000 | AnimatedAgent_K::AF_KEEP_PLAYER_ON_SUSPEND;
}  // namespace

ABC_CategoryList LodAgent_K::categories;

BaseObject_K* LodAgent_K::NewObject() { return NewObjectOf<LodAgent_K>(); }

void LodAgent_K::InitClass() {
  AnimatedAgent_K::InitClass();
  LodAgent_K temp;
}

// Never clipped by distance: a level-of-detail agent is suspended only when
// it is not drawn.
LodAgent_K::LodAgent_K() {
  suspendDist = -1.0f;
  wakeDist = -1.0f;
}

void LodAgent_K::Init() {
  AnimatedAgent_K::Init();
  if (gCore->ClassMgr) mover_ = gCore->ClassMgr->NewObject("LodMove_K");
}

bool LodAgent_K::MarkHandles() {
  if (!AnimatedAgent_K::MarkHandles()) return false;
  if (LodMove_K* m = mover_.GetPtr()) m->MarkHandles();
  if (Node_K* n = node_.GetPtr()) n->MarkHandles();
  return true;
}

void LodAgent_K::UseNode(Node_KHdl& node) {
  AnimatedAgent_K::UseNode(node);
  if (LodMove_K* m = mover_.GetPtr()) m->SetNodeObject(node, 0);
}

void LodAgent_K::RegisterWithGame(Game_KHdl& game) {
  AnimatedAgent_K::RegisterWithGame(game);
  SceneGames_K* games = SceneGames_K::Get();
  if (!games || game.IsNull() || !mover_.IsValid()) return;
  games->DeclareObjectManipulator(game, mover_, true);
  games->DeclareNodeManipulator(game, node_, false);
}

void LodAgent_K::Suspend() {
  if (classFlags & kNotSuspended) return;
  if (LodMove_K* m = mover_.GetPtr()) m->Deactivate();
  AnimatedAgent_K::Suspend();
  Deactivate();
  AnimatedAgent_K::Suspend();
}

void LodAgent_K::Restore() {
  if (classFlags & AF_NO_PLAYER_ON_RESTORE) return;
  if (LodMove_K* m = mover_.GetPtr()) m->Activate();
  AnimatedAgent_K::Restore();
  Activate();
  AnimatedAgent_K::Restore();
}
