#include "engine/render/MaterialAnim_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"

MaterialAnim_K* MaterialAnim_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<MaterialAnim_K*>(gData.ClassMgr->GetPtr(*this));
}

BaseObject_K* MaterialAnim_K::NewObject() { return NewObjectOf<MaterialAnim_K>(); }

bool MaterialAnim_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  if (!material_.IsNull()) gData.ClassMgr->MarkHandles(material_);
  return true;
}
