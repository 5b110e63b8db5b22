#include "engine/geometry/SpatialNode_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/Object_K.h"

Object_K* SpatialNode_K::GetObject(bool reresolve) const {
  if (!reresolve) return object_;
  // Through the handle, so that a deleted object reads as null.
  if (!gCore->ClassMgr || objectHdl_.IsNull()) return nullptr;
  return dynamic_cast<Object_K*>(gCore->ClassMgr->GetPtr(objectHdl_));
}
