/*
 * Draws each point of a shape as a small quad turned towards the camera. BuildDisplayLists
 * records, once per shape, lists that hold only indices; Draw then computes the positions, colours
 * and texture coordinates and stores them in the node's own arrays at the places those indices
 * name. Lists can therefore be shared between nodes, but the layout of four positions, one colour
 * and eight texture values per point must stay the same in both methods and in RotShapeGCData_K.
 */
#include "engine/render/gc/RotShapeGC_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/gc/RotShapeGCData_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/Node_K.h"
#include "host/gfx/Gfx.h"
#include "engine/render/gc/GCColorByte_K.h"

namespace {

using gc_color_byte_k::Byte;

// A coordinate in units of 1/1024, rounded toward zero and held within 16 bits.
int16_t ToFixed(float v) {
  const float f = v * 1024.0f;
  // Written as a negated comparison so that NaN is caught here too, before the cast. 1.5 becomes
  // 1536, and 32.0 would be 32768, so it is held at 32767.
  if (!(f > -32768.0f)) return -32768;
  if (f > 32767.0f) return 32767;
  return static_cast<int16_t>(f);
}

// A zero vector stays as it is.
Vec3f Normalised(const Vec3f& v) { return v * RSqrt(v.GetNorm2()); }

}  // namespace

BaseObject_K* RotShapeGC_K::NewObject() { return NewObjectOf<RotShapeGC_K>(); }

RotShapeGC_K::~RotShapeGC_K() { lists_.Flush(); }

long RotShapeGC_K::GetNbDrawnPoints() const {
  const long n = GetElements().GetSize();
  return n > kMaxPoints ? kMaxPoints : n;
}

void RotShapeGC_K::BuildDisplayLists() {
  const long n = GetNbDrawnPoints();
  if (GetElements().GetSize() > kMaxPoints && !reportedSize_) {
    reportedSize_ = true;
    ConsoleSink_K::PrintErrorString(0, "RotShape_K %s: %ld points, more than the %ld a shape can draw; the first %ld are drawn",
                                GetDebugRscName(), GetElements().GetSize(), kMaxPoints, kMaxPoints);
  }
  if (!lists_.SetSize(n, false)) return;
  host::gfx::Device* d = host::gfx::Current();
  for (long p = 0; p < n; ++p) {
    DisplayList_K& list = lists_[p];
    // A failed allocation costs only this point its list; the others are still recorded.
    if (!list.Alloc(kListSize, "RotShapeGC_K")) continue;
    list.Begin();
    if (d) {
      d->Begin(host::gfx::kTriangleStrip, 3, 4);
      for (long v = 0; v < 4; ++v) {
        // The three indices are position, colour and texture coordinate. Point 3 uses 12 to 15, 3,
        // and 12 to 15 again; the last point, 63, reaches 255, the most that 8 bits hold.
        d->Index8(static_cast<uint8_t>(4 * p + v));
        d->Index8(static_cast<uint8_t>(p));
        d->Index8(static_cast<uint8_t>(4 * p + v));
      }
      d->End();
    }
    list.End();
  }
}

void RotShapeGC_K::Draw(DrawInfo_K& info, ObjectDatas_K* datas) {
  RotShape_K::Draw(info, datas);
  if (info.factor < 0.01f) return;
  auto* data = dynamic_cast<RotShapeGCData_K*>(datas);
  Renderer_K* rdr = gCore->MainRdr;
  if (!data || !rdr) return;

  const Vec3f U = info.viewMatrix.GetRow3(1);
  const float s = info.node ? info.node->GetWorldScale() : 1.0f;
  rdr->SetLight(data->GetDfltColor());
  info.nbCurrentOmnis = 0;
  rdr->SetOmnis(info);
  // All points share one sorting depth, the far side of the clip sphere: a centre at depth 10 with
  // radius 2 gives 12.
  rdr->PushOrder(info.clipSphere.center.z + info.clipSphere.radius);
  RotShapeStreamList_K& stream = data->GetStreamList();
  stream.SetVtxDesc();
  stream.SetStream();
  // Without a light the factor is white, so the diffuse colour passes unchanged.
  const Vec3f K = info.light ? info.light->GetColor() + info.light->GetAmbiant() : Vec3f(1, 1, 1);

  // Only the points that the lists and every array hold are drawn.
  long n = GetNbDrawnPoints();
  if (n > lists_.GetSize()) n = lists_.GetSize();
  if (n > data->GetColors().GetSize()) n = data->GetColors().GetSize();
  // Each point holds three positions (its place, then its top and bottom
  // corner vectors) and four texture coordinates.
  if (n > GetPositions().GetSize() / 3) n = GetPositions().GetSize() / 3;
  if (n > GetUVs().GetSize() / 4) n = GetUVs().GetSize() / 4;
  const auto& flags = data->GetElementFlags();
  const auto& positions = GetPositions();
  const auto& uvs = GetUVs();

  long lastIndex = -1;
  Material_K* m = nullptr;
  uint32_t f = 0;
  float color[4] = {0, 0, 0, 0};
  for (long p = 0; p < n; ++p) {
    if (p < flags.GetSize() && (flags[p] & RotShapeData_K::EF_HIDDEN)) continue;
    const Vec3f c = info.modelView.TransformPoint(positions[3 * p]);
    const long index = static_cast<long>(GetElements()[p]);
    // Neighbouring points with the same index reuse the material, flags and colour. An index past
    // the material array gives null, which skips those points until the index changes.
    if (index != lastIndex) {
      lastIndex = index;
      m = index < GetMaterials().GetSize() ? Material_KHdl(GetMaterials()[index]).GetPtr() : nullptr;
      if (m) {
        f = m->GetRenderFlags();
        rdr->SetMaterial(m, 4);
        const Vec3f& a = m->GetDiffuse();
        const Vec3f& b = m->GetEmissive();
        color[0] = K.x * a.x + b.x;
        color[1] = K.y * a.y + b.y;
        color[2] = K.z * a.z + b.z;
        color[3] = m->GetOpacity() * info.factor;
      }
    }
    if (!m || (f & Material_K::RF_NOT_DRAWN)) continue;

    // Texture coordinates through the material's texture matrix.
    Vec2f t[4];
    for (int j = 0; j < 4; ++j) {
      const Vec2f& q = uvs[4 * p + j];
      // The coordinates count as the row vector (x, y, 1), so row 2 of the matrix is the
      // translation.
      t[j].x = m->GetTMatrix(0, 0) * q.x + m->GetTMatrix(1, 0) * q.y + m->GetTMatrix(2, 0);
      t[j].y = m->GetTMatrix(0, 1) * q.x + m->GetTMatrix(1, 1) * q.y + m->GetTMatrix(2, 1);
    }

    // The sprite's axes: upright, or facing the camera point.
    Vec3f R, up, F;
    if (GetMode() == 0) {
      R = Normalised(c ^ U);
      F = Normalised(R ^ U) * -s;
      R = R * s;
      up = U * s;
    } else {
      F = Normalised(c) * s;
      R = Normalised(U ^ F);
      // R is still a unit vector here, so up takes the length s from F alone. Scaling R first
      // would give s squared: 4 instead of 2 for a scale of 2.
      up = F ^ R;
      R = R * s;
    }
    Mat4x4 sprite;
    sprite.SetRow(0, R.x, R.y, R.z, 0);
    sprite.SetRow(1, up.x, up.y, up.z, 0);
    sprite.SetRow(2, F.x, F.y, F.z, 0);
    // The point's camera-space place is the translation row, so the corner vectors below stay
    // local to the sprite.
    sprite.SetRow(3, c.x, c.y, c.z, 1);
    rdr->SetLocal2Cam(sprite, 0);
    // Set again for every point because the query branch below switches the context to 0x10000.
    rdr->SetRenderContext(0x2000);

    ByteColor& bc = data->GetColors()[p];
    bc.r = Byte(color[0]);
    bc.g = Byte(color[1]);
    bc.b = Byte(color[2]);
    bc.a = Byte(color[3]);

    const Vec3f& e0 = positions[3 * p + 1];
    const Vec3f& e1 = positions[3 * p + 2];
    // The shape stores one top and one bottom corner; negating x gives the opposite side, so (1,
    // 2, 0) also yields (-1, 2, 0).
    const Vec3f quad[4] = {e0, Vec3f(-e0.x, e0.y, e0.z), Vec3f(-e1.x, e1.y, e1.z), e1};
    for (int j = 0; j < 4; ++j) data->GetPositions()[4 * p + j].Set(quad[j]);

    static const int kOrder[4] = {1, 0, 2, 3};
    // Point 3 starts at value 24, which is texture coordinate 12 in its list.
    int16_t* uv = data->GetUVs().GetArrayPtr() + 8 * p;
    for (int j = 0; j < 4; ++j) {
      uv[2 * j] = ToFixed(t[kOrder[j]].x);
      uv[2 * j + 1] = ToFixed(t[kOrder[j]].y);
    }

    DisplayList_K* list = &lists_[p];
    if (f & Material_K::RF_BLENDED) {
      if ((f & Material_K::RF_KIND) == 4) {
        rdr->PushDo(15);
        // The query is pushed at the point's own place, and its result ties the linked draw to it.
        const long q = rdr->PushVizQuery(info, c);
        rdr->PushDs(0x1C);
        rdr->SetRenderContext(0x10000);
        rdr->PushLinkedDraw(q, &stream, list);
      } else {
        rdr->PushDo((f & Material_K::RF_ORDER_11) ? 11 : 12);
        rdr->PushDs(0x1D);
        rdr->PushADraw(&stream, list, -1);
      }
    } else {
      rdr->PushDo(2);
      rdr->PushDs((f & Material_K::RF_NO_CULLING) ? 0x0F : 0x8F);
      rdr->PushADraw(&stream, list, -1);
    }
  }
}
