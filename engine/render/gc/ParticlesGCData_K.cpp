/*
 * Turns the live particles of a node's emitters into display lists of camera-space quads,
 * rewritten on every draw. Draw pairs emitters with elements by index, picks the colour factors
 * and quad axes, gets a cached list through GetListItem, lets WriteParticles fill it and CloseList
 * finish it, then calls or queues it. The cache handles in lists_ are requested after loading or
 * cloning and must be given back before they are overwritten, which ReleaseLists does.
 * WriteParticles leaves the three header bytes unset, so CloseList has to run before a list is
 * drawn.
 */
#include "engine/render/gc/ParticlesGCData_K.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/GCParticlesManager_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/ParticlesManager_K.h"
#include "engine/render/Particles_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Node_K.h"
#include "host/gfx/Gfx.h"

ParticleStreamList_K ParticlesGCData_K::ParticleStreamList;
const Vec2f ParticlesGCData_K::ShapeXY[4] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
const Vec2f ParticlesGCData_K::ShapeUV[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

// The order and sizes declared here must match the 24 bytes WriteParticles lays down per vertex:
// position, colour, texture coordinate.
void ParticleStreamList_K::SetVtxDesc() {
  host::gfx::Device* d = host::gfx::Current();
  if (!d) return;
  d->ClearVtxDesc();
  d->SetVtxDesc(host::gfx::kPos, host::gfx::kDirect);
  d->SetVtxDesc(host::gfx::kClr0, host::gfx::kDirect);
  d->SetVtxDesc(host::gfx::kTex0, host::gfx::kDirect);
}

namespace {

// 255 × v, at most 255; a negative value gives 0 rather than a wrapped byte.
inline uint8_t ParticleByte(float v) {
  float b = 255.0f * v;
  // A NaN fails this test as well and becomes 0, so the cast below only sees 0 to 255. The cast
  // truncates: 0.5 gives 127.5, stored as 127.
  b = b > 0.0f ? b : 0.0f;
  b = b < 255.0f ? b : 255.0f;
  return static_cast<uint8_t>(b);
}

// A word as the lists hold it: big-endian.
inline uint32_t Big(uint32_t u) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(u);
  return u;
}
inline uint32_t Big(float f) { return Big(std::bit_cast<uint32_t>(f)); }

// A world direction as the graphics processor's camera space sees it: through
// C, with the third component negated (the engine's camera looks along +z,
// the processor's along -z).
inline Vec3f Seen(const Mat4x4& C, const Vec3f& v) {
  const Vec3f r = C.RotateVector(v);
  return {r.x, r.y, -r.z};
}
// The same view of a unit world axis, read straight from its row of C without a multiplication.
inline Vec3f SeenAxis(const Mat4x4& C, int axis) { return {C[axis][0], C[axis][1], -C[axis][2]}; }

}  // namespace

BaseObject_K* ParticlesGCData_K::NewObject() { return NewObjectOf<ParticlesGCData_K>(); }

ParticlesGCData_K::~ParticlesGCData_K() {
  // The handles must go back to the manager while the array still holds them.
  ReleaseLists();
  lists_.Flush();
}

void ParticlesGCData_K::ReleaseLists() {
  GCParticlesManager_K* mgr = gCore->GCParticlesMgr;
  for (long i = 0; i < lists_.GetSize(); ++i) {
    if (mgr && lists_[i] != -1) mgr->ReleaseEntry(lists_[i]);
    // Marking the slot empty makes a second call harmless: no handle is released twice.
    lists_[i] = -1;
  }
}

void ParticlesGCData_K::RequestLists() {
  // Entries reserved before (a second load or clone) are given back first,
  // so that the cache does not keep entries nobody holds.
  ReleaseLists();
  const long n = elements_.GetSize();
  lists_.SetSize(n, false);
  GCParticlesManager_K* mgr = gCore->GCParticlesMgr;
  for (long i = 0; i < n; ++i) lists_[i] = mgr ? static_cast<int32_t>(mgr->RequestEntry(1)) : -1;
}

void ParticlesGCData_K::EndLoad() {
  // The base goes first because RequestLists takes its count from elements_.
  ParticlesData_K::EndLoad();
  RequestLists();
}

void ParticlesGCData_K::CloneEle(const ParticlesEleArray_K& emitters, const Sphere_K& sphere) {
  ParticlesData_K::CloneEle(emitters, sphere);
  RequestLists();
}

ParticlesGDL_K* ParticlesGCData_K::GetListItem(long i) {
  GCParticlesManager_K* mgr = gCore->GCParticlesMgr;
  if (!mgr || i >= lists_.GetSize()) return nullptr;
  bool reallocated = false;
  GCParticlesManager_K::Entry* e = mgr->UpdateObjectEntry(lists_[i], &reallocated);
  if (!e) return nullptr;
  // A reallocated entry no longer holds this element's item, so a new one is added; otherwise the
  // first item is reused, and one is added if the entry is empty.
  short index = reallocated ? e->AddEle() : e->GetFirst();
  if (index < 0) index = e->AddEle();
  if (index < 0) return nullptr;
  ParticlesGDL_K& item = e->GetArrayPtr()[index].data;
  item.frame = gCore->FrameCount;
  const int32_t pool = elements_[i].PoolSize;
  // An item keeps its list when its entry is released: a list made for a
  // smaller pool is made again to hold this element's.
  if (!item.list || item.capacity < pool) {
    if (!item.list) item.list = new DisplayList_K();
    // Capacity drops to 0 before the allocation, so that a failure is not mistaken for a usable
    // buffer and a non-empty pool tries again on the next draw. A pool growing from 4 to 10
    // particles asks for 96 * 10 + 64 = 1024 bytes.
    item.capacity = 0;
    if (!item.list->Alloc(ListBufferSize(pool), "ParticlesGDL_K Data")) return nullptr;
    item.capacity = pool;
  }
  return &item;
}

long ParticlesGCData_K::WriteParticles(uint8_t* out, long maxParticles, const ParticlesDataEle_K& ele,
                                       const Mat4x4& C, const Vec3f& X0, const Vec3f& Y0, bool alongVelocity,
                                       const float c[4], const Frustrum_K* frustum, float* order) {
  ParticlesManager_K* pool = gCore->ParticlesMgr;
  ParticlesManager_K::Entry* entry = pool ? pool->GetEntry(ele.GetDataHdl()) : nullptr;
  // An entry taken back by the pool holds no particle any more.
  if (!entry || entry->state != ParticlesManager_K::kAllocated) return 0;
  const ParticlesManager_K::Item* items = pool->GetItems();
  const long nbItems = pool->GetNbItems();
  // The texture coordinates as the lists hold them.
  static const uint32_t kUV[4][2] = {{Big(ShapeUV[0].x), Big(ShapeUV[0].y)},
                                     {Big(ShapeUV[1].x), Big(ShapeUV[1].y)},
                                     {Big(ShapeUV[2].x), Big(ShapeUV[2].y)},
                                     {Big(ShapeUV[3].x), Big(ShapeUV[3].y)}};
  // The first three bytes are left for CloseList, as the vertex count is known only at the end.
  uint8_t* p = out + 3;
  long written = 0;
  const ParticlesSphere_K* spheres = ele.GetSphList();
  // A cluster whose first index is negative ends the table; one with no particles is merely passed
  // over.
  for (long k = 0; k < ParticlesDataEle_K::kNbSpheres && spheres[k].first >= 0; ++k) {
    const ParticlesSphere_K& cluster = spheres[k];
    if (cluster.count <= 0) continue;
    if (frustum) {
      ClipSphere_K clip;
      if (!SphereVsFrustrum(*frustum, C, Sphere_K{cluster.center, cluster.radius}, clip, 1.0f)) continue;
      if (order) *order = clip.center.z + clip.radius;
    }
    long r = cluster.first;
    // The particles of a cluster are chained by index through the shared pool. Both the count and
    // the index range bound the walk, so a chain that ends early stops it without reading outside
    // the pool.
    for (long n = 0; n < cluster.count && r >= 0 && r < nbItems; ++n, r = items[r].next) {
      const _ParticleElement_K& pt = items[r].data;
      const Vec3f V = C.TransformPoint(pt.displayPos);
      // The engine's camera looks along +z, so a particle at or behind the camera plane is dropped
      // here and takes no room in the list.
      if (V.z <= 0.0f) continue;
      if (written >= maxParticles) return written;
      const Vec3f centre(V.x, V.y, -V.z);
      const uint8_t rgba[4] = {ParticleByte(pt.color.x * c[0]), ParticleByte(pt.color.y * c[1]), ParticleByte(pt.color.z * c[2]),
                               ParticleByte(pt.color.w * c[3])};
      Vec3f X = X0, Y = Y0;
      // Without horizontal movement there is no direction to normalise, and the caller's axes
      // stay. Otherwise Y follows the movement and X is perpendicular to it in the horizontal
      // plane: moving along +x gives X = world z and Y = world x, the same pair Draw chooses for a
      // horizontal emitter.
      if (alongVelocity && (pt.velocity.x != 0.0f || pt.velocity.z != 0.0f)) {
        Vec3f h(pt.velocity.x, 0.0f, pt.velocity.z);
        h *= RSqrt(h.GetNorm2());
        X = Seen(C, Vec3f(-h.z, 0.0f, h.x));
        Y = Seen(C, h);
      }
      // corner k = centre + X (px c + py s) + Y (py c - px s), px and py the
      // table's corners scaled by width and height: the two half-axes once,
      // then each corner is a sum of signed half-axes.
      const float s = O_Sin(pt.angle), co = O_Cos(pt.angle);
      const float hw = 0.5f * pt.width, hh = 0.5f * pt.height;
      // With angle 0, width 2 and height 4, A is X and B is 2Y, so corner 0 lies at centre - X +
      // 2Y.
      const Vec3f A = (X * co - Y * s) * hw;
      const Vec3f B = (X * s + Y * co) * hh;
      const Vec3f corners[4] = {centre - A + B, centre + A + B, centre + A - B, centre - A - B};
      // Straight to the list, a word at a time.
      for (int v = 0; v < 4; ++v) {
        // The fourth word only fills the place of the colour, which is copied from rgba because
        // its bytes are already in order. The copies go through memcpy since the vertices start at
        // byte 3 and are not word-aligned.
        const uint32_t w[6] = {Big(corners[v].x), Big(corners[v].y), Big(corners[v].z), 0, kUV[v][0], kUV[v][1]};
        std::memcpy(p, w, 12);
        std::memcpy(p + 12, rgba, 4);
        std::memcpy(p + 16, w + 4, 8);
        p += kVertexSize;
      }
      ++written;
    }
  }
  return written;
}

// The vertex count goes out high byte first: 100 particles make 400 vertices, written as 0x01,
// 0x90. They use 9603 bytes, and 29 zeros bring the list to 9632, a multiple of 32. The count has
// 16 bits, so n must not exceed 16383, which Draw ensures.
long ParticlesGCData_K::CloseList(uint8_t* out, long n) {
  const long vertices = 4 * n;
  out[0] = kQuadsFormat4;
  out[1] = static_cast<uint8_t>(vertices >> 8);
  out[2] = static_cast<uint8_t>(vertices);
  const long used = 3 + kParticleSize * n;
  const long size = ListSize(n);
  std::memset(out + used, 0, static_cast<std::size_t>(size - used));
  return size;
}

void ParticlesGCData_K::Draw(DrawInfo_K& info) {
  ParticlesData_K::Draw(info);
  // Tested after the base call, which applies the distance fade to the factor.
  if (info.factor < 0.01f) return;
  Renderer_K* rdr = gCore->MainRdr;
  Node_K* node = info.node;
  const auto* particles = node ? dynamic_cast<const Particles_K*>(node->GetObject()) : nullptr;
  if (!rdr || !particles) return;

  const Mat4x4& C = info.viewMatrix;
  const Frustrum_K* frustum = info.camera ? &info.camera->GetFrustrum() : nullptr;
  info.nbCurrentOmnis = 0;
  if (auto* gc = dynamic_cast<GCRenderer_K*>(rdr)) gc->SetLights(info, dfltColor_);
  ParticleStreamList.SetVtxDesc();
  // WriteParticles already delivers camera-space positions, so the quads are drawn through the
  // identity matrix.
  rdr->SetLocal2Cam(C, GCRenderer_K::kIdentityMatrixId);

  const ParticlesEleArray_K& emitters = particles->GetEmitters();
  long n = emitters.GetSize();
  if (n > elements_.GetSize()) n = elements_.GetSize();
  // The most particles a list of 16-bit vertex count can carry.
  constexpr long kMaxPerList = 0xFFFF / 4;
  for (long i = 0; i < n; ++i) {
    const ParticlesEle_K& e = emitters[i];
    Material_K* m = e.Material.GetPtr();
    if (!m) continue;
    rdr->SetMaterial(m, host::gfx::kColor0A0);
    const uint32_t flags = m->GetRenderFlags();
    if ((flags & Material_K::RF_KIND) == kSkippedKind) continue;
    // The fade darkens the colour as well as the opacity: diffuse 0.5 and emissive 0.25 at factor
    // 0.5 give 0.375, so a particle of full red is written as 95.
    const Vec3f base = (m->GetDiffuse() + m->GetEmissive()) * info.factor;
    const float c[4] = {base.x, base.y, base.z, info.factor * m->GetOpacity()};
    rdr->SetRenderContext(kRenderContext);

    Vec3f X(1, 0, 0), Y(0, 1, 0);
    // Horizontal quads lie along the world's z and x axes. Upright ones replace only Y, keeping
    // the screen's X, and the rest face the screen with both defaults.
    if (e.HasFlag(ParticlesEle_K::PEF_HORIZONTAL)) {
      X = SeenAxis(C, 2);
      Y = SeenAxis(C, 0);
    } else if (e.HasFlag(ParticlesEle_K::PEF_UPRIGHT)) {
      Y = SeenAxis(C, 1);
    }
    const bool along = e.HasFlag(ParticlesEle_K::PEF_HORIZONTAL) && e.HasFlag(ParticlesEle_K::PEF_ALONG_VELOCITY);

    ParticlesGDL_K* item = GetListItem(i);
    if (!item) continue;
    DisplayList_K* list = item->list;
    // The division rounds down to whole particles: a buffer of 1024 bytes has room for 1021 / 96 =
    // 10.
    long room = (list->GetSize() - 3) / kParticleSize;
    if (room > kMaxPerList) room = kMaxPerList;
    float order = 0.0f;
    const long written = WriteParticles(list->GetData(), room, elements_[i], C, X, Y, along, c, frustum, &order);
    // An emitter with nothing visible leaves before any order or draw record is pushed.
    if (written == 0) continue;
    rdr->PushOrder(order);
    list->SetCurSize(CloseList(list->GetData(), written));
    // The bytes reach memory before the device reads them.
    std::atomic_thread_fence(std::memory_order_release);

    // An opaque material that is fading has an alpha below 1, so it takes the deferred path with
    // the blended ones.
    if (!(flags & Material_K::RF_BLENDED) && info.factor >= 1.0f) {
      list->Call();
    } else {
      rdr->PushDo((flags & Material_K::RF_ORDER_11) ? 11 : 12);
      rdr->PushDs(kDeferredState);
      rdr->PushADraw(&ParticleStreamList, list, -1);
    }
  }
}
