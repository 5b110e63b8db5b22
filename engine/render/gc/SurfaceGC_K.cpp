#include "engine/render/gc/SurfaceGC_K.h"

#include <atomic>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/VertexBuffer_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/gc/WaterHeightMap_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/Omni_K.h"
#include "host/gfx/Gfx.h"

namespace {

// A cubic's forward differences at step h, from its four control values.
template <class V>
struct Forward {
  V f, d1, d2, d3;
  Forward(const V& q0, const V& q1, const V& q2, const V& q3, float h) {
    const V a = q3 - q0 + (q1 - q2) * 3.0f;
    const V b = (q0 + q2) * 3.0f - q1 * 6.0f;
    const V c = (q1 - q0) * 3.0f;
    const float h2 = h * h, h3 = h2 * h;
    f = q0;
    d1 = a * h3 + b * h2 + c * h;
    d3 = a * (6.0f * h3);
    d2 = d3 + b * (2.0f * h2);
  }
  void Step() {
    f = f + d1;
    d1 = d1 + d2;
    d2 = d2 + d3;
  }
};

// Bilinear interpolation between four corner values, row by row: the value
// and its step along the row, the row's first value and its step down, and
// the cross term that changes the step along the row at each row.
template <class V>
struct Bilinear {
  V rowStart, rowStep, along, cross;
  V value, step;
  Bilinear(const V& v0, const V& v1, const V& v2, const V& v3, float h) {
    rowStart = v0;
    rowStep = (v3 - v0) * h;
    along = (v1 - v0) * h;
    cross = (v0 + v2 - v1 - v3) * (h * h);
    value = rowStart;
    step = along;
  }
  void NextColumn() { value = value + step; }
  void NextRow() {
    rowStart = rowStart + rowStep;
    along = along + cross;
    value = rowStart;
    step = along;
  }
};

// A vertex's attributes four values at a time: colour (r, g, b), normal
// (x, y, z) and the two texture coordinates (u0, v0, u1, v1).
typedef float Lanes __attribute__((vector_size(16)));
typedef int32_t LaneInts __attribute__((vector_size(16)));

Lanes ToLanes(const Vec3f& v) { return Lanes{v.x, v.y, v.z, 0.0f}; }

// v held within [lo, hi]; a value that is not a number goes to lo.
Lanes Held(Lanes v, float lo, float hi) {
#if defined(__SSE2__)
  // maxps gives its second operand when the first is not a number.
  return reinterpret_cast<Lanes>(
      _mm_min_ps(_mm_max_ps(reinterpret_cast<__m128>(v), _mm_set1_ps(lo)), _mm_set1_ps(hi)));
#else
  const Lanes l = Lanes{} + lo, h = Lanes{} + hi;
  v = v > l ? v : l;
  return v > h ? h : v;
#endif
}

// 255 x the colour held within [0, 1], toward zero.
LaneInts ColorBytes(Lanes v) { return __builtin_convertvector(Held(v, 0.0f, 1.0f) * 255.0f, LaneInts); }

// 63 x the normal toward zero, held within a signed byte.
LaneInts NormalBytes(Lanes v) { return __builtin_convertvector(Held(v * 63.0f, -128.0f, 127.0f), LaneInts); }

// 1024 x each coordinate toward zero; a value outside what 16 bits hold is
// held at the nearest end, and its lane of clipped set.
LaneInts CoordWords(Lanes v, LaneInts& clipped) {
  const Lanes f = v * 1024.0f;
  clipped |= ~(f > -32768.0f) | (f > 32767.0f);
  return __builtin_convertvector(Held(f, -32768.0f, 32767.0f), LaneInts);
}

// One vertex from its position (x, y, z) and its attributes' lanes: colour
// bytes (alpha in the fourth lane), normal bytes (0 in the fourth) and the
// coordinate words, every lane already within its type.
void PutVertex(SurfaceGCVertex_K& v, Lanes p, LaneInts color, LaneInts normal, LaneInts coords) {
#if defined(__SSE2__)
  const __m128 f = reinterpret_cast<__m128>(p);
  _mm_storeu_ps(v.pos, _mm_shuffle_ps(f, f, _MM_SHUFFLE(1, 2, 1, 0)));  // x, y, z, rest = y
  // Colour and normal as bytes 0 to 255 (the normal's two's complement),
  // then the words: the 16 bytes from the colour to the second coordinates.
  const __m128i bytes = _mm_packus_epi16(
      _mm_packs_epi32(reinterpret_cast<__m128i>(color), reinterpret_cast<__m128i>(normal & 0xFF)), _mm_setzero_si128());
  const __m128i words = _mm_packs_epi32(reinterpret_cast<__m128i>(coords), _mm_setzero_si128());
  _mm_storeu_si128(reinterpret_cast<__m128i*>(v.color), _mm_unpacklo_epi64(bytes, words));
#else
  v.pos[0] = p[0];
  v.pos[1] = p[1];
  v.pos[2] = p[2];
  v.rest = p[1];
  for (int i = 0; i < 4; ++i) v.color[i] = static_cast<uint8_t>(color[i]);
  for (int i = 0; i < 3; ++i) v.normal[i] = static_cast<int8_t>(normal[i]);
  v.unused = 0;
  for (int i = 0; i < 2; ++i) {
    v.uv0[i] = static_cast<int16_t>(coords[i]);
    v.uv1[i] = static_cast<int16_t>(coords[2 + i]);
  }
#endif
}
static_assert(offsetof(SurfaceGCVertex_K, rest) == 12 && offsetof(SurfaceGCVertex_K, color) == 16 &&
              offsetof(SurfaceGCVertex_K, normal) == 20 && offsetof(SurfaceGCVertex_K, uv0) == 24 &&
              offsetof(SurfaceGCVertex_K, uv1) == 28);

// Whether the occluder hides every cell of the patch's list.
bool Occluded(const DrawInfo_K& info, const DynArray_K<uint16_t, 32, 0, 0, 4>& lists, uint16_t start) {
  if (!info.occluded || !info.occluder.IsValid() || start == 0 || start >= lists.GetSize()) return false;
  const long count = lists[start];
  if (start + 1L + count > lists.GetSize()) return false;
  for (long i = 0; i < count; ++i) {
    const long cell = lists[start + 1 + i];
    if (cell >= info.visibleCells.GetSize() || info.visibleCells.GetBit(cell)) return false;
  }
  return true;
}

}  // namespace

BaseObject_K* SurfaceGC_K::NewObject() { return NewObjectOf<SurfaceGC_K>(); }

SurfaceGC_K::~SurfaceGC_K() {
  FreeSlots();
  slots_.Flush();
}

void SurfaceGC_K::FreeSlots() {
  if (gCore->SurfaceCache)
    for (long i = 0; i < slots_.GetSize(); ++i)
      if (slots_[i] != SurfaceCache_K::kNoEntry) gCore->SurfaceCache->FreeEntry(slots_[i]);
}

void SurfaceGC_K::Load(void** cursor) {
  FreeSlots();
  Surface_K::Load(cursor);
  const long n = GetPatches().GetSize();
  if (!slots_.SetSize(n, false)) {
    slots_.Flush();
    return;
  }
  for (long i = 0; i < n; ++i) slots_[i] = SurfaceCache_K::kNoEntry;
}

void SurfaceGC_K::ClearCacheSlot(unsigned short patch) {
  if (patch < slots_.GetSize()) slots_[patch] = SurfaceCache_K::kNoEntry;
}

void SurfaceGC_K::ReportOnce(bool& done, const char* what) {
  if (done) return;
  done = true;
  ConsoleSink_K::PrintErrorString(0, "Surface_K %s: %s", GetDebugRscName(), what);
}

bool SurfaceGC_K::FillCache(SurfaceCacheGCEntry_K* entry, const Patch& patch) {
  const long n = entry->GetLod();
  SurfaceGCVertex_K* out = entry->GetVerticesPtr();
  if (n < 1 || !out || entry->GetNbVertices() != (n + 1) * (n + 1)) return false;

  const auto& normals = GetNormals();
  const auto& colors = GetColors();
  const auto& uvs = GetUVs();
  for (int k = 0; k < 4; ++k) {
    if (patch.normals[k] >= normals.GetSize() || patch.colors[k] >= colors.GetSize() ||
        patch.uv1[k] >= uvs.GetSize() || patch.uv2[k] >= uvs.GetSize()) {
      ReportOnce(reportedIndex_, "a patch names a normal, colour or coordinate beyond its array; it is not drawn");
      return false;
    }
  }
  ++fills_;

  QuadCtrlPoint_K net;
  GetQuadPatchCtrlPoint(patch, net);
  const float h = 1.0f / static_cast<float>(n);
  const auto xyz = [](const Vec4f& p) { return ToLanes(p.Xyz()); };
  Forward<Lanes> column[4] = {
      {xyz(net.P[0][0]), xyz(net.P[1][0]), xyz(net.P[2][0]), xyz(net.P[3][0]), h},
      {xyz(net.P[0][1]), xyz(net.P[1][1]), xyz(net.P[2][1]), xyz(net.P[3][1]), h},
      {xyz(net.P[0][2]), xyz(net.P[1][2]), xyz(net.P[2][2]), xyz(net.P[3][2]), h},
      {xyz(net.P[0][3]), xyz(net.P[1][3]), xyz(net.P[2][3]), xyz(net.P[3][3]), h},
  };
  Lanes nv[4], cv[4], tv[4];
  for (int k = 0; k < 4; ++k) {
    nv[k] = ToLanes(normals[patch.normals[k]]);
    cv[k] = ToLanes(colors[patch.colors[k]]);
    cv[k][3] = 1.0f;  // alpha: 255
    const Vec2f &t0 = uvs[patch.uv1[k]], &t1 = uvs[patch.uv2[k]];
    tv[k] = Lanes{t0.x, t0.y, t1.x, t1.y};
  }
  Bilinear<Lanes> normal(nv[0], nv[1], nv[2], nv[3], h);
  Bilinear<Lanes> color(cv[0], cv[1], cv[2], cv[3], h);
  Bilinear<Lanes> uv(tv[0], tv[1], tv[2], tv[3], h);

  LaneInts clippedLanes{};
  for (long r = 0; r <= n; ++r) {
    Forward<Lanes> row(column[0].f, column[1].f, column[2].f, column[3].f, h);
    for (long k = 0; k <= n; ++k) {
      PutVertex(out[r * (n + 1) + k], row.f, ColorBytes(color.value), NormalBytes(normal.value),
                CoordWords(uv.value, clippedLanes));
      row.Step();
      normal.NextColumn();
      color.NextColumn();
      uv.NextColumn();
    }
    for (Forward<Lanes>& c : column) c.Step();
    normal.NextRow();
    color.NextRow();
    uv.NextRow();
  }
  const bool clipped = (clippedLanes[0] | clippedLanes[1] | clippedLanes[2] | clippedLanes[3]) != 0;
  if (clipped) ReportOnce(reportedUV_, "texture coordinates beyond (-32, 32) are held at the nearest end");
  return true;
}

void SurfaceGC_K::Draw(DrawInfo_K& info, ObjectDatas_K* datas) {
  Surface_K::Draw(info, datas);
  if (info.factor < 0.01f) return;
  Renderer_K* rdr = gCore->MainRdr;
  SurfaceCache_K* cache = gCore->SurfaceCache;
  if (!rdr || !cache) return;
  auto* gc = dynamic_cast<GCRenderer_K*>(rdr);
  Node_K* node = info.node;

  // 1. The camera in the surface's frame.
  Vec4f localCam = info.cameraPos;
  if (node) {
    // The node recomputes a stale inverse itself.
    localCam = Vec4f(node->GetInverseWorldMatrix().TransformPoint(info.cameraPos.Xyz()));
  }

  // 2. Lights.
  info.nbCurrentOmnis = 0;
  rdr->SetLocal2Cam(info.modelView, 0);
  const Color dflt = datas ? datas->GetDfltColor() : Color(1, 1, 1, 1);
  if (gc)
    gc->SetLights(info, dflt);
  else
    rdr->SetLight(dflt);
  long chosen[Omni_K::kMaxPerObject];
  const bool omnisActive = node && Omni_K::SetOmnis(GetBBox(), info, true, 0xFFFFFFFF, 0, chosen) != 0;

  // 3. The grids' attributes, all by 8-bit index.
  if (host::gfx::Device* d = host::gfx::Current()) {
    d->ClearVtxDesc();
    for (uint8_t a : {host::gfx::kPos, host::gfx::kNrm, host::gfx::kClr0, host::gfx::kTex0, host::gfx::kTex1})
      d->SetVtxDesc(a, host::gfx::kIndex8);
  }
  rdr->SetRenderContext(GCRenderer_K::RC_LIT);

  const Frustrum_K* frustum = info.camera ? &info.camera->GetFrustrum() : nullptr;
  const float scale = node ? node->GetWorldScale() : 1.0f;
  const bool clip = (info.clipFlags & DrawInfo_K::CLIP_ANY) != 0 && frustum;
  PatchArray_K& patches = GetPatches();
  if (slots_.GetSize() < patches.GetSize()) return;
  Material_K* last = nullptr;
  bool haveLast = false;
  uint32_t flags = 0;

  for (long i = 0; i < patches.GetSize(); ++i) {
    const Patch& p = patches[i];
    // 4.1 to 4.3: culling.
    if (Occluded(info, GetVisLists(), p.visList)) continue;
    ClipSphere_K cs;
    if (clip) {
      if (!SphereVsFrustrum(*frustum, info.modelView, p.sphere, cs, scale)) continue;
      if (cs.flags & (DrawInfo_K::CLIP_NEAR | DrawInfo_K::CLIP_SIDE)) {
        unsigned long boxFlags = 0;
        if (node && !BoxVsFrustrumAndFlags(*frustum, node->GetWorldMatrix(), p.box, boxFlags, 1.0f)) continue;
      }
    } else {
      cs.center = info.modelView.TransformPoint(p.sphere.center);
      cs.radius = p.sphere.radius * scale;
    }
    if (p.cullCone.IsCulled(localCam)) continue;

    // 4.4 and 4.5: the material.
    if (!haveLast || p.material != last) {
      last = p.material;
      haveLast = true;
      flags = last ? last->GetRenderFlags() : 0;
      rdr->SetMaterial(last, host::gfx::kColor1A1);
    }
    if (!last || (flags & Material_K::RF_NOT_DRAWN)) continue;
    const uint32_t kind = flags & Material_K::RF_KIND;

    // 4.6: the omni lights that reach this patch.
    if (omnisActive && node) {
      const Sphere_K world = node->GetWorldMatrix() * p.sphere;
      const long n = Omni_K::SubOmnis(world, info, 0x1F00000, 0, chosen);
      info.nbCurrentOmnis = n;
      for (long k = 0; k < n; ++k) info.currentOmnis[k] = &info.omnis[chosen[k]];
      rdr->SetOmnis(info);
      rdr->SetRenderContext(GCRenderer_K::RC_LIT);
    }

    // 4.7: the cache entry, filled when new.
    const long level = kind == kKindWater ? SurfaceCacheGCEntry_K::kHighLevel : SurfaceCacheGCEntry_K::kLowLevel;
    SurfaceCacheGCEntry_K* entry = nullptr;
    const long got = cache->GetEntry(this, slots_[i], static_cast<unsigned short>(i), level, &entry);
    if (got < 0 || !entry) continue;
    if (got == 1 && !FillCache(entry, p)) {
      cache->FreeEntry(slots_[i]);
      continue;
    }

    // 4.8: water heights over the rest heights.
    const bool water = kind == kKindWater;
    if (water) {
      auto* map = dynamic_cast<WaterHeightMap_K*>(last->GetUser());
      VertexBuffer_K* vb = map ? map->GetVertexBuffer() : nullptr;
      void* data = nullptr;
      if (vb && vb->Lock(0, 0, &data, 0) && data) {
        const auto* rec = static_cast<const WaterHeightRecord_K*>(data);
        SurfaceGCVertex_K* v = entry->GetVerticesPtr();
        const long count = entry->GetNbVertices() < WaterHeightMap_K::kNbRecords ? entry->GetNbVertices()
                                                                                  : WaterHeightMap_K::kNbRecords;
        for (long k = 0; k < count; ++k) v[k].pos[1] = v[k].rest + rec[k].height;
        vb->Unlock();
      }
    }
    // 4.9: what the processor wrote reaches memory before the device reads it.
    if (got == 1 || water) std::atomic_thread_fence(std::memory_order_seq_cst);

    // 4.10: at once, or deferred.
    const DisplayList_K& list = SurfaceCacheGCEntry_K::ListOf(entry->GetLod());
    auto* L = const_cast<DisplayList_K*>(&list);
    if (kind == kKindCutOut) {
      rdr->PushOrder(cs.center.z + cs.radius);
      if (gc) gc->SetRenderBlendOp(0x40);
      rdr->PushDo(2);
      rdr->PushDs((flags & Material_K::RF_NO_CULLING) ? 47 : 175);
      rdr->PushADraw(entry, L, 0x200);
    } else if (flags & Material_K::RF_BLENDED) {
      rdr->PushOrder(cs.center.z + cs.radius);
      rdr->PushDo((flags & Material_K::RF_ORDER_11) ? 11 : 12);
      rdr->PushDs(29);
      rdr->PushADraw(entry, L, -1);
    } else {
      entry->SetStream();
      list.Call();
    }
  }
}
