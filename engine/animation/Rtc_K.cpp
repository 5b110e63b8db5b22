#include "engine/animation/Rtc_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

Rtc_K* Rtc_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Rtc_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* Rtc_K::NewObject() { return NewObjectOf<Rtc_K>(); }
