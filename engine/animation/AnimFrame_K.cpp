#include "engine/animation/AnimFrame_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

BaseObject_K* AnimFrame_K::NewObject() { return NewObjectOf<AnimFrame_K>(); }

void AnimFrame_K::UpdateMessage(float dt) {
  if (playing_) time_ += dt;
}

void AnimFrame_K::Update() {}

void AnimFrame_K::ResetAnim() {
  playing_ = false;
  time_ = 0.0f;
}

void AnimFrame_K::DoStart(float start, float, long) {
  playing_ = true;
  time_ = start;
}

bool AnimFrame_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  if (!node_.IsNull()) gCore->ClassMgr->MarkHandles(node_);
  return true;
}

AnimFrame_K* AnimFrame_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<AnimFrame_K*>(gCore->ClassMgr->GetPtr(*this));
}
