#include "engine/render/Fonts_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

Fonts_K* Fonts_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Fonts_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* Fonts_K::NewObject() { return NewObjectOf<Fonts_K>(); }
