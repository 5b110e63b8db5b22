#include "engine/render/Fonts_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"

Fonts_K* Fonts_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<Fonts_K*>(gData.ClassMgr->GetPtr(*this));
}

BaseObject_K* Fonts_K::NewObject() { return NewObjectOf<Fonts_K>(); }
