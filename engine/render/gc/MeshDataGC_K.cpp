#include "engine/render/gc/MeshDataGC_K.h"

#include <atomic>

#include "engine/core/ClassManager_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/gc/MeshGC_K.h"
#include "host/gfx/Gfx.h"

namespace {

constexpr uint8_t kVolumeFormat = 7;  // float positions only

Vec3f Xyz(const Vec4f& p) { return Vec3f(p.x, p.y, p.z); }

float* Put(float* out, const Vec3f& p) {
  out[0] = p.x, out[1] = p.y, out[2] = p.z;
  return out + 3;
}

}  // namespace

BaseObject_K* MeshDataGC_K::NewObject() { return NewObjectOf<MeshDataGC_K>(); }

MeshDataGC_K::~MeshDataGC_K() {
  silhouetteList_.Free();
  capsList_.Free();
  shadowVertices_.Flush();
}

void MeshDataGC_K::AfterEndLoad() {
  MeshData_K::AfterEndLoad();
  GetVolume().FlushExtraPoints();
}

void MeshDataGC_K::Record(DisplayList_K& list, uint8_t primitive, long count) {
  // The index list is written straight into the buffer, as the device would
  // record it: the command, the count, then 16-bit indices, big-endian.
  const long need = (2 * count + 66) / 32 * 32;
  if (!list.Realloc(need, DisplayList_K::kFrameSlack)) {
    list.SetCurSize(0);
    return;
  }
  const long used = 3 + 2 * count;
  if (used > list.GetSize()) {
    list.SetCurSize(list.GetSize() + 1);  // reports "Display List Overflow." and leaves it empty
    return;
  }
  uint8_t* p = list.GetData();
  *p++ = static_cast<uint8_t>(primitive | kVolumeFormat);
  *p++ = static_cast<uint8_t>(count >> 8);
  *p++ = static_cast<uint8_t>(count);
  for (long i = 0; i < count; ++i) {
    *p++ = static_cast<uint8_t>(i >> 8);
    *p++ = static_cast<uint8_t>(i);
  }
  const long padded = (used + 31) / 32 * 32;
  while (p < list.GetData() + padded) *p++ = 0;
  list.SetCurSize(padded);
  std::atomic_thread_fence(std::memory_order_release);
}

long MeshDataGC_K::DrawVolume(DrawInfo_K& info, const Vec3f& L, long link, long silhouetteBlock, long silhouetteMax,
                              long capsBlock, long capsMax) {
  const auto& points = GetVolume().GetPoints();
  return DrawVolume(info, L, link, silhouetteBlock, silhouetteMax, capsBlock, capsMax,
                    points.GetSize() ? &points[0] : nullptr, points.GetSize());
}

long MeshDataGC_K::DrawVolume(DrawInfo_K&, const Vec3f& L, long link, long silhouetteBlock, long silhouetteMax,
                              long capsBlock, long capsMax, const Vec4f* points, long nbPoints) {
  silhouetteCount_ = capsCount_ = 0;
  GCRenderer_K* rdr = MeshGC_K::Renderer();
  if (!rdr || !points) return link;
  auto* silhouette = static_cast<float*>(rdr->GetBlockPtr(static_cast<int16_t>(silhouetteBlock)));
  auto* caps = static_cast<float*>(rdr->GetBlockPtr(static_cast<int16_t>(capsBlock)));
  if (!silhouette || !caps) return link;
  // 16-bit indices and counts reach no further.
  if (silhouetteMax > 0xFFFC) silhouetteMax = 0xFFFC;
  if (capsMax > 0xFFFC) capsMax = 0xFFFC;

  MeshVolume_K::FaceArray_K& faces = GetVolume().GetFaces();
  const MeshVolume_K::EdgeArray_K& edges = GetVolume().GetEdges();
  const uint32_t n = static_cast<uint32_t>(nbPoints);
  long nbCaps = 0;
  float* c = caps;
  for (long i = 0; i < faces.GetSize(); ++i) {
    FaceVolume_K& t = faces[i];
    if (t.points[0] >= n || t.points[1] >= n || t.points[2] >= n) {
      t.facing = 0.0f;
      continue;
    }
    const Vec3f P0 = Xyz(points[t.points[0]]), P1 = Xyz(points[t.points[1]]), P2 = Xyz(points[t.points[2]]);
    t.facing = L * ((P1 - P0) ^ (P2 - P0));
    if (!(t.facing > 0.0f)) continue;
    if (nbCaps + 6 > capsMax) return link;
    // The lit face, then the far cap, each turned against the mesh's faces:
    // here a mesh's front faces and its volume's outer faces share one turn
    // on the screen, so the volume is laid the other way round for the
    // additive pass (front faces culled) to count the faces seen from
    // outside, and a point inside the volume to net the additive step.
    c = Put(Put(Put(c, P0), P2), P1);
    c = Put(Put(Put(c, P0 - L), P1 - L), P2 - L);
    nbCaps += 6;
  }
  long nbSil = 0;
  float* s = silhouette;
  for (long i = 0; i < edges.GetSize() && nbSil < silhouetteMax; ++i) {
    const EdgeVolume_K& e = edges[i];
    if (e.faces[0] >= static_cast<uint32_t>(faces.GetSize()) || e.faces[1] >= static_cast<uint32_t>(faces.GetSize()) ||
        e.points[0] >= n || e.points[1] >= n)
      continue;
    const float f0 = faces[e.faces[0]].facing, f1 = faces[e.faces[1]].facing;
    if (!(f0 * f1 < 0.0f)) continue;
    if (nbSil + 4 > silhouetteMax) {
      nbSil = silhouetteMax;
      break;
    }
    const Vec3f a = Xyz(points[e.points[0]]), b = Xyz(points[e.points[1]]);
    // The edge runs along its first face's turn; the side quad is turned
    // as the caps are.
    if (f1 < 0.0f)
      s = Put(Put(Put(Put(s, a), b), b - L), a - L);
    else
      s = Put(Put(Put(Put(s, b), a), a - L), b - L);
    nbSil += 4;
  }
  if (nbSil == silhouetteMax) return link;
  silhouetteCount_ = nbSil;
  capsCount_ = nbCaps;
  std::atomic_thread_fence(std::memory_order_release);

  if (nbSil) {
    silhouetteStream_.positions.Set(silhouette, static_cast<std::size_t>(nbSil) * 12);
    Record(silhouetteList_, host::gfx::kQuads, nbSil);
  }
  if (nbCaps) {
    capsStream_.positions.Set(caps, static_cast<std::size_t>(nbCaps) * 12);
    Record(capsList_, host::gfx::kTriangles, nbCaps);
  }
  // Faces of one turn add to the destination alpha, those of the other
  // take from it: what is left marks the shadowed pixels.
  const unsigned short passes[2] = {0x939, 0x8B9};
  const unsigned long ops[2] = {0x1000, 0x2000};
  for (int pass = 0; pass < 2; ++pass) {
    rdr->SetRenderBlendOp(ops[pass]);
    rdr->PushDs(passes[pass]);
    if (nbSil) link = rdr->PushLinkedDraw(link, &silhouetteStream_, &silhouetteList_);
    if (nbCaps) link = rdr->PushLinkedDraw(link, &capsStream_, &capsList_);
  }
  return link;
}
