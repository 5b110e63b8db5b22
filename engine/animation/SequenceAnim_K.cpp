#include "engine/animation/SequenceAnim_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"

BaseObject_K* SequenceAnim_K::NewObject() { return NewObjectOf<SequenceAnim_K>(); }

void SequenceAnim_K::SetResourceManipulator(const BaseObject_KHdl& player) {
  ResourceManipulatorHdl = player;
  if (PlayAnim_K* p = ResourceManipulatorHdl.GetPtr()) p->SetSequenceManager(GetHandle());
}

void SequenceAnim_K::ManipulatorSetSeq(const SeqAnim_K& request, long slot) {
  if (PlayAnim_K* p = ResourceManipulatorHdl.GetPtr()) p->SetAnim(request, slot);
}

long SequenceAnim_K::SetSeq(const SeqAnim_K& request, long) {
  ManipulatorSetSeq(request, 0);
  return 1;
}

SequenceAnim_K* SequenceAnim_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<SequenceAnim_K*>(gData.ClassMgr->GetPtr(*this));
}
