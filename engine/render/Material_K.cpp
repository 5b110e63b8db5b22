#include "engine/render/Material_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"

Material_K* Material_KHdl::GetPtr() const {
  if (IsNull() || !gData.ClassMgr) return nullptr;
  return dynamic_cast<Material_K*>(gData.ClassMgr->GetPtr(*this));
}

BaseObject_K* Material_K::NewObject() { return NewObjectOf<Material_K>(); }

bool Material_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  for (const Bitmap_KHdl& b : bitmaps_)
    if (!b.IsNull()) gData.ClassMgr->MarkHandles(b);
  return true;
}

void Material_K::Clone(Material_KHdl& out) const {
  out = Material_KHdl();
  if (!gData.ClassMgr) return;
  out = gData.ClassMgr->NewObject(gData.ClassMgr->GetClassName(Handle), Name);
  Material_K* m = out.GetPtr();
  if (!m) {
    out = Material_KHdl();
    return;
  }
  m->Links = Links;
  m->code_ = code_;
  m->renderFlags_ = renderFlags_;
  m->diffuse_ = diffuse_;
  m->emissive_ = emissive_;
  m->opacity_ = opacity_;
  for (int i = 0; i < 4; ++i) m->params_[i] = params_[i];
  for (int i = 0; i < kNbBitmaps; ++i) m->bitmaps_[i] = bitmaps_[i];
  m->changed_ = true;
}

BaseObject_KHdl Material_K::CloneHandle(const BaseObject_KHdl& material) {
  const Material_K* m = Material_KHdl(material).GetPtr();
  if (!m) return BaseObject_KHdl();
  Material_KHdl copy;
  m->Clone(copy);
  return copy;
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
