/*
 * Loads a material record, resolves its bitmap links and derives from them the state that drawing
 * relies on. Load stores raw fields and links, EndLoad resolves the links, and Changed then
 * computes the link bits, the blending bits and the material user. The texture matrix is separate:
 * it follows its inputs only when UpdateTMatrix runs. The material owns its user, and a clone gets
 * one of its own.
 */
#include "engine/render/Material_K.h"

#include <cstdio>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/scene/RecordCursor_K.h"

Material_K* Material_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Material_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* Material_K::NewObject() { return NewObjectOf<Material_K>(); }

Material_K::Material_K() = default;

Material_K::~Material_K() {
  Clean();
  ReleaseUser();
}

void Material_K::Load(void** cursor) {
  ResourceObject_K::Load(cursor);
  RecordCursor_K in(cursor);
  // The whole size, 145 + 4 * 4 = 161 bytes, is tested before the first field is stored, so a
  // short record cannot leave the material half filled.
  if (!in.Has(kLoadSize)) {
    ConsoleSink_K::PrintErrorString(0, "Material_K %s: the record is shorter than its %lu bytes; the material keeps its defaults",
                                GetDebugRscName(), kLoadSize);
    return;
  }
  color_ = in.V3();
  alpha_ = in.F32();
  color2_ = in.V3();
  spare_ = in.F32();
  for (auto& row : tMatrix_)
    for (float& v : row) v = in.F32();
  for (Vec4f* p : {&paramsA_, &paramsB_}) {
    p->x = in.F32();
    p->y = in.F32();
    p->z = in.F32();
    p->w = in.F32();
  }
  texAngle_ = in.F32();
  texOffset_.x = in.F32();
  texOffset_.y = in.F32();
  texScale_.x = in.F32();
  texScale_.y = in.F32();
  wordA_ = in.U32();
  renderFlags_ = in.U32();
  wordB_ = in.U32();
  texFlags_ = in.U8();
  for (Bitmap_KHdl& link : links_) link = in.Link();
}

void Material_K::EndLoad() {
  ResourceObject_K::EndLoad();
  if (gCore->ClassMgr)
    for (Bitmap_KHdl& link : links_) gCore->ClassMgr->UpdateLink(link);
  // Must follow the link updates, since it reads the resolved bitmaps and their transparency.
  Changed();
}

bool Material_K::MarkHandles() {
  if (!ResourceObject_K::MarkHandles()) return false;
  for (const Bitmap_KHdl& link : links_)
    if (Bitmap_K* b = link.GetPtr()) b->MarkHandles();
  return true;
}

void Material_K::ReleaseUser() {
  if (!user_) return;
  user_->Release();
  delete user_;
  user_ = nullptr;
}

void Material_K::Clean() {
  ReleaseUser();
  // Forgetting the kind lets the next Changed make a user again; with the old kind kept, it would
  // see no difference and make none.
  userKind_ = 0;
}

void Material_K::SetBitmap(const Bitmap_KHdl& bitmap, long slot) {
  if (slot < 0 || slot >= kNbLinks) return;
  links_[slot] = bitmap;
  Changed();
}

Bitmap_KHdl Material_K::GetBitmap(long slot) const { return slot >= 0 && slot < kNbLinks ? links_[slot] : Bitmap_KHdl(); }

void Material_K::Changed() {
  // Rebuilds the low four bits and keeps the centre bit: links 0 and 2 resolving on a centred
  // material give 0x15.
  texFlags_ = static_cast<uint8_t>(texFlags_ & ~TF_LINKS);
  for (int i = 0; i < kNbLinks; ++i)
    if (!links_[i].IsNull() && gCore->ClassMgr && gCore->ClassMgr->GetPtr(links_[i]))
      texFlags_ = static_cast<uint8_t>(texFlags_ | (1u << i));
  renderFlags_ &= ~uint32_t{RF_BLENDED | RF_ALPHA_TEST};
  // Opacity and the additive or subtractive modes win over the texture, whose transparency is
  // consulted only for an opaque material without them: 2 blends, 1 alpha-tests.
  if (alpha_ < 1.0f || (renderFlags_ & (RF_ADDITIVE | RF_SUBTRACTIVE))) {
    renderFlags_ |= RF_BLENDED;
  } else if (const Bitmap_K* texture = links_[0].GetPtr()) {
    if (texture->GetTransparency() == 2)
      renderFlags_ |= RF_BLENDED;
    else if (texture->GetTransparency() == 1)
      renderFlags_ |= RF_ALPHA_TEST;
  }
  const unsigned long kind = renderFlags_ & RF_KIND;
  // An unchanged kind keeps its user, and so does a change to kind 0. The kind is recorded even
  // when no user could be made, so later calls do not try again until Clean.
  if (kind != 0 && kind != userKind_) {
    ReleaseUser();
    userKind_ = kind;
    user_ = gCore->MaterialMgr ? gCore->MaterialMgr->GetMaterialUser(static_cast<long>(kind)) : nullptr;
  }
}

void Material_K::UpdateTMatrix() {
  Vec2f sc;
  O_SinCos(sc, texAngle_);
  const float s = sc.x, c = sc.y;
  float(&m)[3][4] = tMatrix_;
  m[0][0] = c * texScale_.x;
  m[0][1] = -s * texScale_.y;
  m[1][0] = s * texScale_.x;
  m[1][1] = c * texScale_.y;
  // Centred, angle 0, scale 2 and no offset give a translation of 0.5 - 0.5 * 2 = -0.5, so the
  // centre stays put: 0.5 * 2 - 0.5 = 0.5.
  if (texFlags_ & TF_CENTERED) {
    m[2][0] = 0.5f + texOffset_.x - 0.5f * (m[0][0] + m[1][0]);
    m[2][1] = 0.5f + texOffset_.y - 0.5f * (m[0][1] + m[1][1]);
  } else {
    m[2][0] = -(0.5f + texOffset_.x) * (m[0][0] + m[1][0]) - 0.5f;
    m[2][1] = -(0.5f + texOffset_.y) * (m[0][1] + m[1][1]) - 0.5f;
  }
}

void Material_K::Clone(Material_KHdl& out) {
  out = Material_KHdl();
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return;
  char name[32];
  std::snprintf(name, sizeof name, "%s_CL", GetDebugRscName());
  Material_K* copy = Material_KHdl(cm->NewObject(Name_K("Material_K"), Name_K(name))).GetPtr();
  if (!copy) return;
  out = copy->GetHandle();
  copy->SetName(GetName(), false);
  copy->texOffset_ = texOffset_;
  copy->texScale_ = texScale_;
  copy->texAngle_ = texAngle_;
  copy->color_ = color_;
  copy->color2_ = color2_;
  copy->paramsB_ = paramsB_;
  copy->paramsA_ = paramsA_;
  copy->wordA_ = wordA_;
  copy->wordB_ = wordB_;
  copy->texFlags_ = texFlags_;
  copy->alpha_ = alpha_;
  copy->renderFlags_ = renderFlags_;
  // The opacity and render flags are already copied here, because Changed derives the copy's
  // blending and its user from them.
  for (int i = 0; i < kNbLinks; ++i) {
    copy->links_[i] = links_[i];
    copy->Changed();
  }
  copy->UpdateTMatrix();
}

BaseObject_KHdl Material_K::CloneHandle(const BaseObject_KHdl& material) {
  Material_K* m = Material_KHdl(material).GetPtr();
  if (!m) return BaseObject_KHdl();
  Material_KHdl copy;
  m->Clone(copy);
  return copy;
}
