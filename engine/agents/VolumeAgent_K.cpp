#include "engine/agents/VolumeAgent_K.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList VolumeAgent_K::categories;

BaseObject_K* VolumeAgent_K::NewObject() { return NewObjectOf<VolumeAgent_K>(); }

void VolumeAgent_K::InitClass() { VolumeAgent_K temp; }

CollisionVol_K* VolumeAgent_K::GetVolume() const {
  Node_K* n = node_.GetPtr();
  return n ? dynamic_cast<CollisionVol_K*>(n->GetObject()) : nullptr;
}

Node_KHdl VolumeAgent_K::GetNodeParam(long index) const {
  const CollisionVol_K* v = GetVolume();
  return v ? v->GetNodeParam(index) : Node_KHdl();
}

float VolumeAgent_K::GetFloatParam(long index) const {
  const CollisionVol_K* v = GetVolume();
  return v ? v->GetFloatParam(index) : 0.0f;
}

long VolumeAgent_K::GetNbNodeAnim() const {
  const CollisionVol_K* v = GetVolume();
  return v ? v->GetNbNodeAnim() : 0;
}

AnimFrame_KHdl VolumeAgent_K::GetNodeAnim(long index) const {
  const CollisionVol_K* v = GetVolume();
  return v ? v->GetNodeAnim(index) : AnimFrame_KHdl();
}

void VolumeAgent_K::StartAnims() {
  if (CollisionVol_K* v = GetVolume()) {
    v->StartNodeAnims();
    v->StartMatAnims();
  }
}

void VolumeAgent_K::ResetAnims() {
  if (CollisionVol_K* v = GetVolume()) {
    v->ResetNodeAnims();
    v->ResetMatAnims();
  }
}
