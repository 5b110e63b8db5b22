// Stand-in bodies of the animation player's binding and requests, which the
// animation player replaces: the skeleton is found as the player finds it,
// and a request only records its animation on the slot.
#include "engine/animation/PlayAnim_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"

namespace {

// The skeleton a node animates: a skin's per-instance data, or that of the
// first level of a level of detail whose first level is a skin.
Skel_K* SkelOfNode(Node_K* node) {
  Object_K* object = node->GetObject();
  if (!object) return nullptr;
  if (object->GetType() == OBJ_TYPE_SKIN) return dynamic_cast<Skel_K*>(node->GetObjectDatas());
  if (object->GetType() != OBJ_TYPE_LOD) return nullptr;
  auto* lod = dynamic_cast<Lod_K*>(object);
  auto* datas = dynamic_cast<LodData_K*>(node->GetObjectDatas());
  if (!lod || !datas || lod->GetLevels().GetSize() < 1 || datas->GetLevels().GetSize() < 1) return nullptr;
  const Object_K* first = dynamic_cast<Object_K*>(gData.ClassMgr->GetPtr(lod->GetLevels()[0]));
  if (!first || first->GetType() != OBJ_TYPE_SKIN) return nullptr;
  return dynamic_cast<Skel_K*>(gData.ClassMgr->GetPtr(datas->GetLevels()[0]));
}

}  // namespace

BaseObject_K* PlayAnim_K::NewObject() { return NewObjectOf<PlayAnim_K>(); }

void PlayAnim_K::Init() {
  Manipulator_K::Init();
  SetGroup(static_cast<ActivableGroup_K>(5));
  Reset();
}

void PlayAnim_K::Reset() {
  for (Animation_KHdl& s : slots_) s = Animation_KHdl();
}

bool PlayAnim_K::MarkHandles() {
  if (!Manipulator_K::MarkHandles()) return false;
  if (gData.ClassMgr)
    if (BaseObject_K* s = gData.ClassMgr->GetPtr(sequence_)) s->MarkHandles();
  return true;
}

bool PlayAnim_K::SetNode(const Node_KHdl& node) {
  node_ = node;
  Node_K* n = node_.GetPtr();
  if (!n || !gData.ClassMgr) {
    node_ = Node_KHdl();
    skel_ = BaseObject_KHdl();
    return false;
  }
  if (Skel_K* skel = SkelOfNode(n)) skel_ = skel->GetHandle();
  return gData.ClassMgr->GetPtr(skel_) != nullptr;
}

void PlayAnim_K::SetAnim(const Animation_KHdl& anim, long slot, bool blend, float start) {
  SeqAnim_K request;
  request.anim = anim;
  request.startTime = start;
  request.blend = blend ? 1 : 0;
  SetAnim(request, slot);
}

void PlayAnim_K::SetAnim(const SeqAnim_K& request, long slot) {
  if (slot < 0 || slot >= kSlots) return;
  slots_[slot] = request.anim;
}

const Animation_KHdl& PlayAnim_K::GetAnim(long slot) const {
  static const Animation_KHdl none;
  return slot >= 0 && slot < kSlots ? slots_[slot] : none;
}
