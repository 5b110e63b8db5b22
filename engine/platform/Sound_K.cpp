#include "engine/platform/Sound_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

BaseObject_K* Sound_K::NewObject() { return NewObjectOf<Sound_K>(); }

Sound_K* Sound_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Sound_K*>(gCore->ClassMgr->GetPtr(*this));
}
