#include "engine/geometry/SpatialNode_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/Object_K.h"

Object_K* SpatialNode_K::GetObject(bool reresolve) const {
  if (!reresolve) return object_;
  // Through the handle, so that a deleted object reads as null.
  if (!gCore->ClassMgr || objectHdl_.IsNull()) return nullptr;
  BaseObject_K* live = gCore->ClassMgr->GetPtr(objectHdl_);
  // The handle was taken from object_ itself: while it still resolves to
  // that object, the object is known to be one, without a cast by name.
  if (live && object_ && live == static_cast<BaseObject_K*>(object_)) return object_;
  return dynamic_cast<Object_K*>(live);
}
