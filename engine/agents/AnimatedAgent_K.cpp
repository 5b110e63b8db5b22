#include "engine/agents/AnimatedAgent_K.h"

#include "engine/animation/AnimationManager_K.h"
#include "engine/animation/SequenceAnim_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"

ABC_CategoryList AnimatedAgent_K::categories;

namespace {

// The request of a behaviour's animation: no end message, with a transition.
SeqAnim_K Request(const Animation_KHdl& animation) {
  SeqAnim_K r;
  r.animation = animation;
  return r;
}

}  // namespace

BaseObject_K* AnimatedAgent_K::NewObject() { return NewObjectOf<AnimatedAgent_K>(); }

void AnimatedAgent_K::InitClass() { AnimatedMsgAgent_K::InitClass(); }

AnimatedAgent_K::AnimatedAgent_K() {
  classFlags |= AF_PLAYS_ANIMATIONS | AF_SEQUENCE | AF_SKEL_COLLISION | kSoundClassFromNode;
}

AnimatedAgent_K::~AnimatedAgent_K() = default;

void AnimatedAgent_K::Init() {
  AnimatedMsgAgent_K::Init();
  collisionMessageAction_ = 0;
}

bool AnimatedAgent_K::MarkHandles() {
  if (!AnimatedMsgAgent_K::MarkHandles()) return false;
  if (PlayAnim_K* p = player_.GetPtr()) p->MarkHandles();
  if (SequenceAnim_K* s = sequence_.GetPtr()) s->MarkHandles();
  return true;
}

void AnimatedAgent_K::Suspend() {
  if (classFlags & AF_KEEP_PLAYER_ON_SUSPEND) return;
  if (PlayAnim_K* p = player_.GetPtr()) p->Deactivate();
}

void AnimatedAgent_K::Restore() {
  if (classFlags & AF_NO_PLAYER_ON_RESTORE) return;
  if (PlayAnim_K* p = player_.GetPtr()) p->Activate();
}

void AnimatedAgent_K::Reset() {
  AnimatedMsgAgent_K::Reset();
  SetCollisionMessageAction(0);
  if (SequenceAnim_K* s = sequence_.GetPtr()) s->ResetSeqMan(-1, true);
  if (PlayAnim_K* p = player_.GetPtr()) p->Reset();
  StartDefaultAnim();
}

bool AnimatedAgent_K::GetCollisionMessageAction(int& id) {
  if (collisionMessageAction_ == 0) return false;
  id = collisionMessageAction_;
  return true;
}

void AnimatedAgent_K::UseNode(Node_KHdl& node) {
  AnimatedMsgAgent_K::UseNode(node);
  Node_K* n = node_.GetPtr();
  if (!(classFlags & AF_PLAYS_ANIMATIONS) || !n || !(n->GetFlag() & kAnimatedNode) || !gData.ClassMgr) return;
  ClassManager_K* cm = gData.ClassMgr;
  player_ = cm->NewObject("PlayAnim_K");
  sequence_.SetNull();
  if (classFlags & AF_SEQUENCE) {
    sequence_ = cm->NewObject((classFlags & AF_MIX_SEQUENCE) ? "SequenceMixAnim_K" : "SequenceAnim_K");
    if (SequenceAnim_K* s = sequence_.GetPtr()) {
      s->SetResourceManipulator(Manipulator_KHdl(player_));
      s->SetAgent(ABC_AgentHdl(GetHandle()));
    }
  }
  if (const Object_K* object = n->GetObject(); object && gData.AnimationMgr) {
    long row = -1;
    if (gData.AnimationMgr->GetClassID(object->GetName(), cm->GetRecName(object->GetHandle()), row, false))
      animClass_ = row;
  }
  if (PlayAnim_K* p = player_.GetPtr()) p->SetNode(node_);
}

void AnimatedAgent_K::RegisterWithGame(Game_KHdl& game) {
  AnimatedMsgAgent_K::RegisterWithGame(game);
  StartDefaultAnim();
  if (Game_K* g = game.GetPtr()) {
    if (player_.IsValid()) g->DeclareSkelManipulator(player_);
    g->DeclareNodeManipulator(node_);
  }
}

void AnimatedAgent_K::UnRegisterFromGame(Game_KHdl& game) {
  if (Game_K* g = game.GetPtr()) {
    if (player_.IsValid()) g->UnDeclareSkelManipulator(player_);
    g->UnDeclareNodeManipulator(node_);
  }
  AnimatedMsgAgent_K::UnRegisterFromGame(game);
  // Nothing marks the players from here on: the next sweep frees them.
  player_.SetNull();
  sequence_.SetNull();
}

Animation_KHdl AnimatedAgent_K::GetAnimation(long index) const {
  if (animClass_ == -1 || !gData.AnimationMgr) return Animation_KHdl();
  Animation_KHdl a = gData.AnimationMgr->GetObjectInClass(animClass_, static_cast<int32_t>(index));
  return a.IsValid() ? a : Animation_KHdl();
}

void AnimatedAgent_K::SetAnim(long index, long slot) {
  const Animation_KHdl a = GetAnimation(index);
  if (!a.IsValid()) return;
  if (SequenceAnim_K* s = sequence_.GetPtr())
    s->SetSeq(Request(a), slot);
  else if (PlayAnim_K* p = player_.GetPtr())
    p->SetAnim(a, 0, true, 0.0f);
}

void AnimatedAgent_K::StartDefaultAnim() { SetAnim(0, 0); }
