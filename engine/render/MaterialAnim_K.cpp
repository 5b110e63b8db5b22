#include "engine/render/MaterialAnim_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

MaterialAnim_K* MaterialAnim_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<MaterialAnim_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* MaterialAnim_K::NewObject() { return NewObjectOf<MaterialAnim_K>(); }

bool MaterialAnim_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  if (!material_.IsNull()) gCore->ClassMgr->MarkHandles(material_);
  return true;
}
