#include "engine/geometry/Skel_K.h"

namespace {
MorphTarget_K gDfltMorphTarget;
}  // namespace

long Skel_K::AddSubObject(const ObjectDatas_KHdl& data) {
  const long i = subObjects_.Add(data);
  if (i >= 0 && subBones_.SetSize(i + 1)) return i;
  if (i >= 0) subObjects_.Remove(i);
  return -1;
}

ObjectDatas_K* Skel_K::FindSubObject(const Name_K& name, long& index) const {
  for (long i = 0; i < subObjects_.GetSize(); ++i) {
    ObjectDatas_K* d = subObjects_[i].GetPtr();
    if (d && d->GetName() == name) {
      index = i;
      return d;
    }
  }
  return nullptr;
}

void Skel_K::ClearBoneFlags(long index) {
  const BoneIds& ids = subBones_[index];
  for (long k = 0; k < ids.GetSize(); ++k)
    if (BoneNode_K* b = GetBoneNode(ids[k])) b->DisableBoneFlag(BoneNode_K::NO_COLLISION, false);
}

long Skel_K::HideObjectNamed(const Name_K& name, bool forced) {
  long index = 0;
  ObjectDatas_K* d = FindSubObject(name, index);
  if (!d) return 0;
  const uint32_t f = d->GetFlags();
  const uint32_t both = DF_HIDDEN | DF_HIDDEN_BY_REQUEST;
  if (forced ? (f & both) == both : (f & both) != 0) return 1;
  d->SetFlags(f | (forced ? both : DF_HIDDEN));
  ClearBoneFlags(index);
  return 1;
}

long Skel_K::UnhideObjectNamed(const Name_K& name, bool forced) {
  long index = 0;
  ObjectDatas_K* d = FindSubObject(name, index);
  if (!d) return 0;
  const uint32_t f = d->GetFlags();
  if (forced ? !(f & DF_HIDDEN) : ((f & DF_HIDDEN_BY_REQUEST) || !(f & DF_HIDDEN))) return 1;
  d->SetFlags(f & ~DF_HIDDEN);
  ClearBoneFlags(index);
  return 1;
}

long Skel_K::AddMorphTarget(const Name_K& name) {
  MorphTarget_K t;
  t.name = name;
  return morphTargets_.Add(t);
}

MorphTarget_K& Skel_K::GetMorphTargetObject(short meshId) {
  if (meshId >= 0 && meshId < morphMap_.GetSize()) {
    const short i = morphMap_[meshId];
    if (i >= 0 && i < morphTargets_.GetSize()) return morphTargets_[i];
  }
  gDfltMorphTarget = MorphTarget_K();
  return gDfltMorphTarget;
}
