#include "engine/scene/Warp_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"

BaseObject_K* Warp_K::NewObject() { return NewObjectOf<Warp_K>(); }

Warp_K::~Warp_K() { anims_.Flush(); }

void Warp_K::Update() {
  Node_K* root = root_.GetPtr();
  if (root && (root->GetFlag() & Node_K::NF_SON_CHANGED)) root->Update();
}

void Warp_K::UpdateAnims(float dt) {
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (AnimFrame_K* a = anims_[i].GetPtr()) a->UpdateMessage(dt);
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (AnimFrame_K* a = anims_[i].GetPtr()) a->Update();
}

void Warp_K::ResetAnimFrames() {
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (AnimFrame_K* a = anims_[i].GetPtr()) a->ResetAnim();
}

bool Warp_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  for (long i = 0; i < anims_.GetSize(); ++i)
    if (!anims_[i].IsNull()) gData.ClassMgr->MarkHandles(anims_[i]);
  if (!root_.IsNull()) gData.ClassMgr->MarkHandles(root_);
  return true;
}

Warp_K* Warp_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<Warp_K*>(gData.ClassMgr->GetPtr(*this));
}
