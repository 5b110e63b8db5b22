#include "engine/scene/Occluder_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"

Occluder_K* Occluder_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<Occluder_K*>(gData.ClassMgr->GetPtr(*this));
}

float Occluder_K::Occlusion(Camera_K&, OccludedFrustum_K&, BitArray_K&) { return 0.0f; }
