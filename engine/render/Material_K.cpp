#include "engine/render/Material_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

Material_K* Material_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Material_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* Material_K::NewObject() { return NewObjectOf<Material_K>(); }

bool Material_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  for (const Bitmap_KHdl& b : bitmaps_)
    if (!b.IsNull()) gCore->ClassMgr->MarkHandles(b);
  return true;
}

void Material_K::SetParams(float a, float b, float c, float d) {
  params_[0] = a;
  params_[1] = b;
  params_[2] = c;
  params_[3] = d;
}

void Material_K::SetBitmap(int i, const Bitmap_KHdl& bmp) {
  if (i >= 0 && i < kNbBitmaps) bitmaps_[i] = bmp;
}

Bitmap_KHdl Material_K::GetBitmap(int i) const { return i >= 0 && i < kNbBitmaps ? bitmaps_[i] : Bitmap_KHdl(); }
