// Least forms of the back end's render-state words, matrices, projections,
// lights and fog, enough for the deferred records and the immediate drawing
// to reach the device. The console back end fills them in (and replaces
// this file).
#include <cstring>

#include "engine/render/Bitmap_K.h"
#include "engine/render/GCRenderer_K.h"
#include "engine/render/Material_K.h"

using namespace host::gfx;

// Turns the packed state word into device calls, skipping a word equal to the cached one. The
// default word 143 (0x8F) gives a less-or-equal depth test, colour and alpha updates, back-face
// culling and a destination alpha of 127, since bit 0x800 is clear.
void GCRenderer_K::DrawState(unsigned short w) {
  if (w == drawStateCache_) return;
  drawStateCache_ = w;
  Device* d = GetDevice();
  if (!d) return;
  d->SetZMode(true, (w & 0x1) ? kLequal : kAlways, (w & 0x2) != 0);
  d->SetAlphaCompare((w & 0x20) ? kAlways : kGreater, (w & 0x40) ? 128 : 0, kAopOr, kNever, 0);
  if (w & 0x800)
    d->SetDstAlpha(false, 0);
  else
    d->SetDstAlpha(true, 127);
  d->SetCullMode((w & 0x80) ? kCullBack : (w & 0x100) ? kCullFront : kCullNone);
  d->SetColorUpdate((w & 0x4) != 0);
  d->SetAlphaUpdate((w & 0x8) != 0);
}

void GCRenderer_K::SetRenderBlendOp(unsigned long flags) {
  // Bit 0x20000 is part of the cached key although the blend switch ignores it, because it selects
  // the culling below; without it a change of that bit alone would be skipped.
  const uint32_t k = static_cast<uint32_t>(flags & 0x27060);
  if (k == blendOpCache_) return;
  blendOpCache_ = k;
  if (Device* d = GetDevice()) {
    switch (flags & 0x7060) {
      case 0x20:
      case 0x60: d->SetBlendMode(kBlend, kBlSrcAlpha, kBlInvSrcAlpha, 3); break;
      case 0x1000:
      case 0x1020: d->SetBlendMode(kBlend, kBlSrcAlpha, kBlOne, 3); break;
      case 0x2000:
      case 0x2020: d->SetBlendMode(kBlendSubtract, kBlOne, kBlOne, 3); break;
      case 0x4000:
      case 0x4020: d->SetBlendMode(kBlend, kBlDstAlpha, kBlOne, 3); break;
      default: d->SetBlendMode(kBlendNone, kBlOne, kBlZero, 3); break;
    }
  }
  const uint16_t state = drawStateCache_;
  // Both culling bits are cleared for no culling; otherwise 0x80 is added, which DrawState tests
  // before 0x100. From 0x8F the first case gives 0x0F.
  DrawState((flags & 0x20000) ? static_cast<uint16_t>(state & ~0x180u) : static_cast<uint16_t>(state | 0x80u));
}

void GCRenderer_K::SetRenderContext(unsigned long context) {
  renderContextCache_ = static_cast<uint32_t>(context);
  // The device's fixed program takes the texture only from the contexts
  // that sample one.
  if (Device* d = GetDevice())
    if (context == kVizQueryContext) d->SetChanMatColor(tevColors_[1]);
}

void GCRenderer_K::SetLocal2Cam(const Mat4x4& m, unsigned long id) {
  Device* d = GetDevice();
  if (id == kIdentitySlot) {
    if (d) d->SetCurrentMtx(kIdentitySlot);
  } else {
    // The source keeps its translation in row 3, the device matrix in column 3, hence the swapped
    // indices. The third row is negated to flip the view depth: a translation of (1, 2, 5) becomes
    // (1, 2, -5).
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) lastPosMtx_[i][j] = (i == 2 ? -1.0f : 1.0f) * m.m[j][i];
    // The rotation is taken as orthonormal: its inverse transpose is itself.
    std::memcpy(lastNrmMtx_, lastPosMtx_, sizeof lastNrmMtx_);
    if (d) {
      d->LoadPosMtx(lastPosMtx_, 0);
      d->SetCurrentMtx(0);
    }
  }
  lastMtxId_ = static_cast<uint32_t>(id);
  // The generation advances on every call, even for an unchanged matrix or the identity slot,
  // which leaves the last loaded matrices as they were.
  ++mtxLoadCount_;
}

void GCRenderer_K::SetMaterial(Material_K* material, long) {
  Renderer_K::SetActiveMaterial(material);
  // Without a material the blend state and the bound texture stay as they were.
  if (!material) return;
  SetRenderBlendOp(material->GetRenderFlags());
  if (Device* d = GetDevice()) d->BindTexture(0, 0);
}

void GCRenderer_K::SetTexture(Bitmap_K*, long, long, long) {}
void GCRenderer_K::NoFog() { fogEnabled_ = 0; }
void GCRenderer_K::DisableFog() { fogEnabled_ = 0; }
void GCRenderer_K::EnableFog() { fogEnabled_ = 1; }
void GCRenderer_K::NoOmnis() {
  omniCount_ = 0;
  omniMask_ = 0;
}
void GCRenderer_K::LoadLight(const GCLight_K&, long) {}
// The index wraps to the four registers, as in GetTevColor: 5 writes register 1.
void GCRenderer_K::SetTevColor(long reg, Rgba8 color) { tevColors_[reg & 3] = color; }

// Uses the matrix that Draw computes from the frame size for each viewport, so it belongs after
// that set-up.
void GCRenderer_K::SetOrthographic() {
  if (Device* d = GetDevice()) d->SetProjection(orthoMtx_, true);
}

void GCRenderer_K::RestoreViewport() {
  if (Device* d = GetDevice()) d->SetProjection(projMtx_, false);
}
