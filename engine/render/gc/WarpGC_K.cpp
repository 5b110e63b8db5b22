/*
 * Replays six prerecorded quads around the camera, then draws the warp's own scene. EndLoad
 * records the lists once; Draw sets projection, view and vertex arrays, then writes each visible
 * face's colour before calling its list. The lists hold indices, not values, so corners, colours
 * and coordinates come from the arrays bound at draw time and can change without recording again.
 */
#include "engine/render/gc/WarpGC_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"
#include "host/gfx/Gfx.h"

using namespace host::gfx;

// Four corners make two triangles: face 0 visits corners 3, 0, 2, 1, giving (3, 0, 2) and (0, 2,
// 1). The middle number is constant within a face because it picks that face's single colour.
const uint8_t WarpGC_K::FaceStrips[kNbFaces][4][3] = {
    {{3, 0, 1}, {0, 0, 0}, {2, 0, 3}, {1, 0, 2}}, {{6, 1, 3}, {5, 1, 1}, {7, 1, 2}, {4, 1, 0}},
    {{5, 2, 3}, {6, 2, 1}, {1, 2, 2}, {2, 2, 0}}, {{4, 3, 3}, {5, 3, 1}, {0, 3, 2}, {1, 3, 0}},
    {{6, 4, 2}, {7, 4, 3}, {2, 4, 0}, {3, 4, 1}}, {{7, 5, 3}, {4, 5, 1}, {3, 5, 2}, {0, 5, 0}},
};

namespace {

constexpr uint8_t kWarpFormat = 4;
// Vertex colour times texture, unscaled.
constexpr unsigned long kWarpContext = GCRenderer_K::RC_VTX_TEX_A1;
// The sky lies behind everything: no depth test or write, both faces.
constexpr unsigned short kWarpDrawState = GCRenderer_K::DS_COLOR | GCRenderer_K::DS_ALPHA;

uint8_t ColorByte(float v) { return static_cast<uint8_t>((v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v) * 255.0f); }

}  // namespace

BaseObject_K* WarpGC_K::NewObject() { return NewObjectOf<WarpGC_K>(); }

WarpGC_K::WarpGC_K() = default;

WarpGC_K::~WarpGC_K() {
  for (DisplayList_K& l : lists_) l.Free();
}

void WarpGC_K::EndLoad() {
  Warp_K::EndLoad();
  BuildDisplayList();
}

void WarpGC_K::BuildDisplayList() {
  Device* d = Current();
  for (int f = 0; f < kNbFaces; ++f) {
    DisplayList_K& list = lists_[f];
    if (!list.Alloc(kListSize, "DisplayList_K")) continue;
    list.Begin();
    if (d) {
      d->Begin(kTriangleStrip, kWarpFormat, 4);
      for (const auto& v : FaceStrips[f])
        for (uint8_t b : v) d->Index8(b);
      d->End();
    }
    list.End();
  }
}

void WarpGC_K::Draw(DrawInfo_K& info) {
  auto* rdr = dynamic_cast<GCRenderer_K*>(gCore->MainRdr);
  Device* d = rdr ? rdr->GetDevice() : nullptr;
  // Without this renderer or its device the box is skipped, but the warp's scene is still drawn.
  if (!d) {
    DrawScene(info, info.viewportIndex, info.exclusionBit);
    return;
  }
  // The box's own projection: the viewport's scales, near 1 and far 300.
  constexpr float n = 1.0f, f = 300.0f, k = f / (f - n);
  float proj[4][4] = {};
  proj[0][0] = info.HRatio > 0.0f ? 1.0f / info.HRatio : 1.0f;
  proj[1][1] = info.VRatio > 0.0f ? 1.0f / info.VRatio : 1.0f;
  // With w = -z and k = 300/299, depth after the divide runs from -1 at z = -1 to 0 at z = -300.
  proj[2][2] = 1.0f - k;
  proj[2][3] = -k * n;
  proj[3][2] = -1.0f;
  d->SetProjection(proj, false);

  // The world sets the frame's view after the warp: take it from the camera.
  Mat4x4 view = info.viewMatrix;
  if (info.camera) view = info.camera->GetInverseViewMatrix(gCore->MatrixBuffer ? gCore->MatrixBuffer->GetCurrentEntry() : 0);
  Mat4x4 centred = view;
  // Dropping the translation keeps only the camera's rotation, so moving never brings the box
  // nearer. The untouched view is still needed by the face test below.
  centred[3][0] = centred[3][1] = centred[3][2] = 0.0f;
  rdr->SetLocal2Cam(centred, 0);

  d->ClearVtxDesc();
  d->SetVtxDesc(kPos, kIndex8);
  d->SetVtxDesc(kClr0, kIndex8);
  d->SetVtxDesc(kTex0, kIndex8);
  d->InvalidateVtxCache();
  d->SetArray(kPos, GetBlock().corners, sizeof(Vec3f), sizeof GetBlock().corners);
  d->SetArray(kClr0, colors_, 4, sizeof colors_);
  d->SetArray(kTex0, uvs_, sizeof(Vec2f), sizeof uvs_);

  const uint32_t flags = GetBlock().flags;
  if (!(flags & WarpBlock_K::WF_HIDE_ALL_FACES)) {
    Mat4x4 cameraWorld;
    cameraWorld.SetIdentity();
    if (info.cameraNode) cameraWorld = info.cameraNode->GetWorldMatrix();
    for (int i = 0; i < kNbFaces; ++i) {
      // Bit i of the flags hides face i, so flags of 5 leave out faces 0 and 2.
      if (flags & (1u << i)) continue;
      if (info.camera && !TestFaceVsFrustrum(info.camera->GetFrustrum(), cameraWorld, view, i)) continue;
      Material_K* m = GetFaceMaterial(i).GetPtr();
      rdr->SetActiveMaterial(m);
      const Vec3f c = m ? m->GetDiffuse() + m->GetEmissive() : Vec3f(1, 1, 1);
      colors_[i][0] = ColorByte(c.x);
      colors_[i][1] = ColorByte(c.y);
      colors_[i][2] = ColorByte(c.z);
      colors_[i][3] = 255;
      rdr->SetRenderContext(kWarpContext);
      rdr->DrawState(kWarpDrawState);
      lists_[i].Call();
    }
  }
  DrawScene(info, info.viewportIndex, info.exclusionBit);
  rdr->RestoreViewport();
}
