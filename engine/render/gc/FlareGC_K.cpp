/*
 * Draws a flare as camera-facing squares whose visibility hangs on one query. Draw turns the
 * light's position into camera space, leaves early when the light is turned away or too near, then
 * pushes the query and links each draw to the value returned by the previous push. Vertices are
 * recorded into the lists of the node's FlareDataGC_K, so its UpdatePointers must have run for the
 * present number of elements.
 */
#include "engine/render/gc/FlareGC_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/gc/FlareDataGC_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Node_K.h"
#include "host/gfx/Gfx.h"

namespace {

// 255 × v, within 0 to 255, truncated.
uint8_t FlareByte(float v) {
  // 0.5 gives 127. The negated test also sends NaN to 0, which keeps it away from the cast.
  const float b = 255.0f * v;
  if (!(b > 0.0f)) return 0;
  return b >= 255.0f ? 255 : static_cast<uint8_t>(b);
}

// The element's material gets one additive bit and loses the other.
void SwapBlend(Material_K& m, uint32_t set, uint32_t clear) {
  m.SetRenderFlags(m.GetRenderFlags() | set);
  m.Changed();
  m.SetRenderFlags(m.GetRenderFlags() & ~clear);
  m.Changed();
}

}  // namespace

BaseObject_K* FlareGC_K::NewObject() { return NewObjectOf<FlareGC_K>(); }

void FlareGC_K::Draw(DrawInfo_K& info, ObjectDatas_K* datas) {
  if (!IsEnabled()) return;
  Renderer_K* rdr = gCore->MainRdr;
  const Node_K* node = info.node;
  if (!rdr || !node) return;
  const Mat4x4& C = info.viewMatrix;
  const Vec3f P = C.TransformPoint(node->GetWorldTranslation());
  Vec3f n = node->GetWorldMatrix().GetRow3(2);
  n.Normalize();
  // The cosine between the light's axis and the direction back to the camera, if cameraDir has
  // unit length: 1 when they face each other, 0 or less when turned away.
  const float facing = -(info.cameraDir.Xyz() * n);
  if (facing <= 1e-6f || P.z <= 1.0f) return;
  const Vec3f d = P * RSqrt(P.GetNorm2());
  const float k = node->GetWorldScale();

  info.nbCurrentOmnis = 0;
  rdr->SetOmnis(info);
  rdr->DisableFog();
  rdr->PushOrder(10.0f);
  rdr->SetLocal2Cam(C, 0x3c);

  const float far = info.camera ? info.camera->GetFarClip() : 0.0f;
  Vec3f F;
  GetFarPos(P, 0.9f * far, F);
  rdr->PushDo(15);
  // q carries the chain: each linked draw takes the last value and returns the next.
  long q = rdr->PushVizQuery(info, F);

  auto* data = dynamic_cast<FlareDataGC_K*>(datas);
  const bool screenPass = (flags_ & OF_SCREEN_PASS) != 0;
  if (screenPass) {
    rdr->SetActiveMaterial(nullptr);
    rdr->PushDs(40);
    if (data) q = rdr->PushLinkedDraw(q, &FlareDataGC_K::FlareStreamList, &data->GetScreenList());
  } else {
    rdr->PushDs(28);
  }

  host::gfx::Device* device = host::gfx::Current();
  for (long i = 0; i < elements_.GetSize(); ++i) {
    const FlareElement_K& e = elements_[i];
    Material_K* M = e.Material.GetPtr();
    // A skipped element leaves q as it is, so the next one links to the last draw pushed.
    if (!M || !data || i >= data->GetNbLists()) continue;
    if (screenPass) {
      rdr->PushDs(i == 0 ? 56 : 20);
      // Element 0 keeps its material's blend flags; element 1 and the later ones get opposite
      // additive bits.
      if (i == 1)
        SwapBlend(*M, Material_K::RF_ADDITIVE, Material_K::RF_ADDITIVE_DST_ALPHA);
      else if (i > 1)
        SwapBlend(*M, Material_K::RF_ADDITIVE_DST_ALPHA, Material_K::RF_ADDITIVE);
    }
    rdr->SetMaterial(M, 5);
    rdr->SetRenderContext(0x10000);

    const Vec3f s = M->GetDiffuse() + M->GetEmissive();
    const uint8_t r = FlareByte(e.color[0] * s.x), g = FlareByte(e.color[1] * s.y), b = FlareByte(e.color[2] * s.z);
    // Alpha fades as the light turns away: a colour alpha of 1 with facing 0.5 gives 127.
    const uint8_t a = FlareByte(e.color[3] * facing);
    // Position 0 puts the square at the screen centre, 1 at d, and a negative value on the
    // opposite side.
    const float cx = d.x * e.position, cy = d.y * e.position;
    // Half the side: scale 2 and size 0.1 give a square 0.4 wide.
    const float h = k * e.size;
    const float corners[4][2] = {{cx + h, cy + h}, {cx - h, cy + h}, {cx + h, cy - h}, {cx - h, cy - h}};

    DisplayList_K& list = data->GetList(i);
    list.Begin();
    if (device) {
      device->Begin(host::gfx::kTriangleStrip, 6, 4);
      for (int v = 0; v < 4; ++v) {
        device->Position3f(corners[v][0], corners[v][1], -1.0f);
        device->Color4u8(r, g, b, a);
        device->TexCoord2f(e.uv[v].x, e.uv[v].y);
      }
      device->End();
    }
    list.End();
    q = rdr->PushLinkedDraw(q, &FlareDataGC_K::FlareStreamList, &list);
  }
}
