#include "engine/render/gc/SurfaceGC_K.h"

#include <atomic>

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

int8_t NormalByte(float v) {
  const float f = 63.0f * v;
  if (!(f > -128.0f)) return -128;
  if (f > 127.0f) return 127;
  return static_cast<int8_t>(f);
}

uint8_t ColorByte(float v) { return static_cast<uint8_t>((v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v) * 255.0f); }

// 1024 × v toward zero; a value outside what 16 bits hold is held at the
// nearest end, and clipped is set.
int16_t CoordWord(float v, bool& clipped) {
  const float f = v * 1024.0f;
  if (!(f > -32768.0f)) {
    clipped = true;
    return -32768;
  }
  if (f > 32767.0f) {
    clipped = true;
    return 32767;
  }
  return static_cast<int16_t>(f);
}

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
  const auto xyz = [](const Vec4f& p) { return p.Xyz(); };
  Forward<Vec3f> column[4] = {
      {xyz(net.P[0][0]), xyz(net.P[1][0]), xyz(net.P[2][0]), xyz(net.P[3][0]), h},
      {xyz(net.P[0][1]), xyz(net.P[1][1]), xyz(net.P[2][1]), xyz(net.P[3][1]), h},
      {xyz(net.P[0][2]), xyz(net.P[1][2]), xyz(net.P[2][2]), xyz(net.P[3][2]), h},
      {xyz(net.P[0][3]), xyz(net.P[1][3]), xyz(net.P[2][3]), xyz(net.P[3][3]), h},
  };
  const auto corners3 = [](const auto& array, const uint16_t* idx, Vec3f* v) {
    for (int k = 0; k < 4; ++k) v[k] = array[idx[k]];
  };
  Vec3f nv[4], cv[4];
  corners3(normals, patch.normals, nv);
  corners3(colors, patch.colors, cv);
  Vec2f t0[4], t1[4];
  for (int k = 0; k < 4; ++k) {
    t0[k] = uvs[patch.uv1[k]];
    t1[k] = uvs[patch.uv2[k]];
  }
  Bilinear<Vec3f> normal(nv[0], nv[1], nv[2], nv[3], h);
  Bilinear<Vec3f> color(cv[0], cv[1], cv[2], cv[3], h);
  Bilinear<Vec2f> uv0(t0[0], t0[1], t0[2], t0[3], h);
  Bilinear<Vec2f> uv1(t1[0], t1[1], t1[2], t1[3], h);

  bool clipped = false;
  for (long r = 0; r <= n; ++r) {
    Forward<Vec3f> row(column[0].f, column[1].f, column[2].f, column[3].f, h);
    for (long k = 0; k <= n; ++k) {
      SurfaceGCVertex_K& v = out[r * (n + 1) + k];
      v.pos[0] = row.f.x;
      v.pos[1] = row.f.y;
      v.pos[2] = row.f.z;
      v.rest = row.f.y;
      v.color[0] = ColorByte(color.value.x);
      v.color[1] = ColorByte(color.value.y);
      v.color[2] = ColorByte(color.value.z);
      v.color[3] = 255;
      v.normal[0] = NormalByte(normal.value.x);
      v.normal[1] = NormalByte(normal.value.y);
      v.normal[2] = NormalByte(normal.value.z);
      v.unused = 0;
      v.uv0[0] = CoordWord(uv0.value.x, clipped);
      v.uv0[1] = CoordWord(uv0.value.y, clipped);
      v.uv1[0] = CoordWord(uv1.value.x, clipped);
      v.uv1[1] = CoordWord(uv1.value.y, clipped);
      row.Step();
      normal.NextColumn();
      color.NextColumn();
      uv0.NextColumn();
      uv1.NextColumn();
    }
    for (Forward<Vec3f>& c : column) c.Step();
    normal.NextRow();
    color.NextRow();
    uv0.NextRow();
    uv1.NextRow();
  }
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
