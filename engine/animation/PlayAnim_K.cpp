#include "engine/animation/PlayAnim_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

bool PlayAnim_K::AddSphericForce(const Sphere_K&, float, float) { return false; }

PlayAnim_K* PlayAnim_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<PlayAnim_K*>(gCore->ClassMgr->GetPtr(*this));
}
