#include "engine/geometry/Surface_K.h"

#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/ColSurfaceCache_K.h"
#include "engine/geometry/SeadIndex_K.h"
#include "engine/geometry/SurfaceServices_K.h"

namespace {

constexpr uint32_t kMax = Points_K::kMaxElements;

// Four floats worked on at once (x, y, z and w of a point).
typedef float Lanes __attribute__((vector_size(16)));

Lanes ToLanes(const Vec4f& v) { return Lanes{v.x, v.y, v.z, v.w}; }

// The forward differences of one cubic Bezier curve (p0 to p3) sampled at
// steps of h: the value, then each step adds the first difference, which
// the second and third keep current.
struct ForwardCubic {
  Lanes f, d1, d2, d3;
  void Set(Lanes p0, Lanes p1, Lanes p2, Lanes p3, float h) {
    const Lanes a = p3 - p0 + (p1 - p2) * 3.0f;
    const Lanes b = (p0 - p1 * 2.0f + p2) * 3.0f;
    const Lanes c = (p1 - p0) * 3.0f;
    const float h2 = h * h, h3 = h2 * h;
    f = p0;
    d1 = a * h3 + b * h2 + c * h;
    d3 = a * (6.0f * h3);
    d2 = d3 + b * (2.0f * h2);
  }
  void Step() {
    f += d1;
    d1 += d2;
    d2 += d3;
  }
};

// The patch of control net `net` at (r / rows, c / cols) for every row r and
// column c, handed to emit row after row, by forward differencing: first
// down the four control columns, then along each row. The net's w of 1
// stays 1 in every point (its differences are 0).
template <class Emit>
void Tessellate(const QuadCtrlPoint_K& net, long rows, long cols, Emit emit) {
  ForwardCubic column[4];
  const float down = 1.0f / static_cast<float>(rows), across = 1.0f / static_cast<float>(cols);
  for (int j = 0; j < 4; ++j)
    column[j].Set(ToLanes(net.P[0][j]), ToLanes(net.P[1][j]), ToLanes(net.P[2][j]), ToLanes(net.P[3][j]), down);
  for (long r = 0; r <= rows; ++r) {
    ForwardCubic row;
    row.Set(column[0].f, column[1].f, column[2].f, column[3].f, across);
    for (long c = 0; c <= cols; ++c) {
      emit(r, c, row.f);
      row.Step();
    }
    for (ForwardCubic& col : column) col.Step();
  }
}

// A direction with its length in w; zero when it has no length to speak of.
Vec4f UnitWithLength(const Vec3f& v) {
  const float len = Sqrt(v.GetNorm2());
  if (len <= 1e-6f) return Vec4f(0, 0, 0, 0);
  const Vec3f u = v * (1.0f / len);
  return Vec4f(u.x, u.y, u.z, len);
}

Vec4f Point(const Vec3f& p) { return Vec4f(p.x, p.y, p.z, 1.0f); }

long CacheLod() {
  const ColSurfaceCache_K* cache = SurfaceServices_K::Get().GetColSurfaceCache();
  return cache ? cache->GetLodCollision() : BaseColSurfaceCache_K::kDefaultLod;
}

// v limited to [0, top]; a value that is not a number goes to 0.
float LimitCoord(float v, float top) {
  if (!(v > 0.0f)) return 0.0f;
  return v > top ? top : v;
}

template <class Array>
bool ReadCount(BoundedCursor_K& in, Array& out, unsigned long itemBytes, const char*& why, const char* what) {
  const uint32_t n = in.Count(itemBytes, kMax);
  if (!in.ok || !out.SetSize(static_cast<long>(n), false)) {
    why = what;
    return false;
  }
  return true;
}

}  // namespace

BaseObject_K* Surface_K::NewObject() { return NewObjectOf<Surface_K>(); }

Surface_K::Surface_K() {
  type_ = OBJ_TYPE_SURFACE;
  flags_ |= OF_SURFACE;
}

Surface_K::~Surface_K() { Clean(); }

long Surface_K::GetNbNormals() { return normals_.GetSize(); }

// ------------------------------------------------------------------- loading

void Surface_K::ReleaseColSlots() {
  ColSurfaceCache_K* cache = SurfaceServices_K::Get().GetColSurfaceCache();
  for (long i = 0; i < patches_.GetSize(); ++i) {
    Patch& p = patches_[i];
    if (p.colSlot == ColSurfaceCache_K::kNone) continue;
    if (cache) cache->Release(this, p.colSlot);
    p.colSlot = ColSurfaceCache_K::kNone;
  }
}

void Surface_K::Empty() {
  delete index_;
  index_ = nullptr;
  ReleaseColSlots();
  edgeCols_.Flush();
  clingEdges_.Flush();
  patches_.Flush();
  edges_.Flush();
  normals_.Flush();
  colors_.Flush();
  uvs_.Flush();
  visLists_.Flush();
  tree_.Flush();
}

void Surface_K::Clean() {
  Points_K::Clean();
  Empty();
  flags_ &= ~OF_SURFACE_STATE;
}

bool Surface_K::LoadSurface(BoundedCursor_K& in, const char*& why) {
  if (!LoadPoints(in, why)) return false;
  const auto readEdgeCols = [&](DynArray_K<EdgeCol, 32, 0, 0, 4>& out, const char* what) {
    if (!ReadCount(in, out, 32, why, what)) return false;
    for (long i = 0; i < out.GetSize(); ++i) {
      EdgeCol& e = out[i];
      e.sphere.center = in.V3();
      e.sphere.radius = in.F32();
      e.flags = in.U32();
      e.edge = in.U32();
      in.Skip(8);
    }
    return true;
  };
  if (!readEdgeCols(edgeCols_, "collision-edge count beyond the record")) return false;
  if (!readEdgeCols(clingEdges_, "cling-edge count beyond the record")) return false;

  if (!ReadCount(in, patches_, kPatchRecordSize + 4, why, "patch count beyond the record")) return false;
  for (long i = 0; i < patches_.GetSize(); ++i) {
    Patch& p = patches_[i];
    p.flags = in.U16();
    p.visList = in.U16();
    for (uint16_t& e : p.edges) e = in.U16();
    in.Skip(4);  // the material, which linking gives
    p.material = nullptr;
    p.sphere.center = in.V3();
    p.sphere.radius = in.F32();
    p.cullCone = in.V4();
    in.Skip(16);
    for (auto& row : p.box.m)
      for (float& f : row) f = in.F32();
    in.Skip(8);
    for (uint16_t& c : p.colors) c = in.U16();
    for (uint16_t& n : p.normals) n = in.U16();
    for (uint16_t& u : p.uv1) u = in.U16();
    for (uint16_t& u : p.uv2) u = in.U16();
    // The stored slot means nothing to this run's cache.
    in.U16();
    p.colSlot = ColSurfaceCache_K::kNone;
    in.Skip(2);
    p.materialAnim.SetWord(in.U32());
  }

  if (!ReadCount(in, edges_, 8, why, "edge count beyond the record")) return false;
  for (long i = 0; i < edges_.GetSize(); ++i) {
    Edge& e = edges_[i];
    e.start = in.U16();
    e.end = in.U16();
    e.ctrlStart = in.U16();
    e.ctrlEnd = in.U16();
  }
  if (!ReadCount(in, normals_, 12, why, "normal count beyond the record")) return false;
  for (long i = 0; i < normals_.GetSize(); ++i) normals_[i] = in.V3();
  if (!ReadCount(in, colors_, 12, why, "colour count beyond the record")) return false;
  for (long i = 0; i < colors_.GetSize(); ++i) colors_[i] = in.V3();
  if (!ReadCount(in, uvs_, 8, why, "UV count beyond the record")) return false;
  for (long i = 0; i < uvs_.GetSize(); ++i) {
    const float u = in.F32();
    uvs_[i] = Vec2f(u, in.F32());
  }
  if (!ReadCount(in, visLists_, 2, why, "visibility-word count beyond the record")) return false;
  for (long i = 0; i < visLists_.GetSize(); ++i) visLists_[i] = in.U16();
  if (!ReadCount(in, tree_, 32, why, "tree-node count beyond the record")) return false;
  for (long i = 0; i < tree_.GetSize(); ++i) {
    SurfaceTreeEle& t = tree_[i];
    t.circle.center = in.V3();
    t.circle.radius = in.F32();
    t.flags = in.U32();
    t.child[0] = in.S16();
    t.child[1] = in.S16();
    in.Skip(8);
  }
  const uint8_t hasIndex = in.U8();
  if (!in.ok) {
    why = "the record ends inside the surface";
    return false;
  }
  if (!hasIndex) return true;
  index_ = new ("Anonymous New", "SurfaceLoad_K", __LINE__) SeadIndex_K();
  if (!index_) {
    why = "no memory for the voxel index";
    return false;
  }
  if (!index_->Load(in, why)) return false;
  if (index_->GetNbPatches() > patches_.GetSize()) {
    why = "voxel index made for more patches than the surface has";
    return false;
  }
  return true;
}

const char* Surface_K::CheckLinks() const {
  const long nv = vertices_.GetSize(), ne = edges_.GetSize();
  for (long i = 0; i < ne; ++i) {
    const Edge& e = edges_[i];
    if (e.start >= nv || e.end >= nv || e.ctrlStart >= nv || e.ctrlEnd >= nv)
      return "an edge names a vertex outside the vertex set";
  }
  for (long i = 0; i < edgeCols_.GetSize(); ++i)
    if (edgeCols_[i].edge >= static_cast<uint32_t>(ne)) return "a collision edge names a curve outside the edges";
  for (long i = 0; i < clingEdges_.GetSize(); ++i)
    if (clingEdges_[i].edge >= static_cast<uint32_t>(ne)) return "a cling edge names a curve outside the edges";
  const long nvis = visLists_.GetSize();
  for (long i = 0; i < patches_.GetSize(); ++i) {
    const Patch& p = patches_[i];
    for (int k = 0; k < 4; ++k) {
      if (p.edges[k] >= ne) return "a patch names an edge outside the edges";
      if (p.colors[k] >= colors_.GetSize()) return "a patch names a colour outside the colours";
      if (p.normals[k] >= normals_.GetSize()) return "a patch names a normal outside the normals";
      if (p.uv1[k] >= uvs_.GetSize() || p.uv2[k] >= uvs_.GetSize()) return "a patch names a UV outside the UVs";
    }
    if (p.visList != 0 && (p.visList >= nvis || p.visList + 1L + visLists_[p.visList] > nvis))
      return "a patch's visibility list passes the visibility words";
  }
  const long nt = tree_.GetSize();
  for (long i = 0; i < nt; ++i) {
    const SurfaceTreeEle& t = tree_[i];
    for (int k = 0; k < 2; ++k) {
      const long child = t.child[k];
      if (t.flags & (SurfaceTreeEle::FIRST_IS_EDGE << k)) {
        if (child < 0 || child >= edgeCols_.GetSize()) return "an edge-tree leaf names a collision edge outside the list";
      } else if (!(t.flags & (SurfaceTreeEle::NO_FIRST << k))) {
        if (child < 0 || child >= nt) return "an edge-tree node's child lies outside the tree";
      }
    }
  }
  // No node may lead back to itself: the edge walk would never end.
  DynArray_K<uint8_t, 32, 0, 0, 4> state;  // 0 not seen, 1 on the path, 2 done
  DynArray_K<int32_t, 32, 0, 0, 4> path;   // node * 4 + the next child to look at
  if (!state.SetSize(nt, false) || !path.SetSize(nt, false)) return "no memory to check the edge tree";
  for (long i = 0; i < nt; ++i) state[i] = 0;
  for (long root = 0; root < nt; ++root) {
    if (state[root]) continue;
    long depth = 0;
    path[depth++] = static_cast<int32_t>(root * 4);
    state[root] = 1;
    while (depth > 0) {
      int32_t& top = path[depth - 1];
      const long node = top / 4, k = top % 4;
      if (k == 2) {
        state[node] = 2;
        --depth;
        continue;
      }
      ++top;
      const SurfaceTreeEle& t = tree_[node];
      if (t.flags & ((SurfaceTreeEle::FIRST_IS_EDGE | SurfaceTreeEle::NO_FIRST) << k)) continue;
      const long child = t.child[k];
      if (state[child] == 1) return "the edge tree has a cycle";
      if (state[child] == 0) {
        state[child] = 1;
        path[depth++] = static_cast<int32_t>(child * 4);
      }
    }
  }
  return nullptr;
}

void Surface_K::Load(void** cursor) {
  Empty();
  BoundedCursor_K in(cursor, SurfaceServices_K::Get().GetClassMgr());
  const char* why = "";
  if (LoadSurface(in, why)) {
    why = CheckLinks();
    if (!why) return;
  }
  SurfaceServices_K::Report("Surface_K %s: surface record refused (%s)", GetDebugName(), why);
  Empty();
  vertices_.Flush();
  tbvtx_.Flush();
  morpher_.Flush();
  in.SkipRest();
}

void Surface_K::EndLoad() {
  Object_K::EndLoad();
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  for (long i = 0; i < patches_.GetSize(); ++i) {
    if (cm)
      cm->UpdateLink(patches_[i].materialAnim);
    else
      patches_[i].materialAnim.SetNull();
  }
}

void Surface_K::AfterEndLoad() {
  const SurfaceServices_K& services = SurfaceServices_K::Get();
  long missing = 0, first = -1;
  for (long i = 0; i < patches_.GetSize(); ++i) {
    Patch& p = patches_[i];
    p.material = services.GetTargetMaterial(p.materialAnim);
    if (p.material) continue;
    if (!missing++) first = i;
  }
  if (missing)
    SurfaceServices_K::Report("Surface_K %s: %ld of its %ld patches have no material (the first is patch %ld); "
                              "they collide with flags 0",
                              GetDebugName(), missing, patches_.GetSize(), first);
}

bool Surface_K::MarkHandles() {
  if (!Object_K::MarkHandles()) return false;
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  if (!cm) return true;
  for (long i = 0; i < patches_.GetSize(); ++i)
    if (!patches_[i].materialAnim.IsNull()) cm->MarkHandles(patches_[i].materialAnim);
  return true;
}

// ------------------------------------------------------------- patch queries

const Vec3f& Surface_K::Corner(const Patch& patch, int k) const {
  const Edge& e = edges_[patch.edges[k]];
  return vertices_[patch.IsReversed(k) ? e.end : e.start];
}

void Surface_K::GetQuadPatchCtrlPoint(const Patch& patch, QuadCtrlPoint_K& net) const {
  // Where edge k puts its walked start and its two controls.
  static constexpr int kPlace[4][3][2] = {{{0, 0}, {0, 1}, {0, 2}},
                                          {{0, 3}, {1, 3}, {2, 3}},
                                          {{3, 3}, {3, 2}, {3, 1}},
                                          {{3, 0}, {2, 0}, {1, 0}}};
  for (int k = 0; k < 4; ++k) {
    const Edge& e = edges_[patch.edges[k]];
    const bool r = patch.IsReversed(k);
    const uint16_t points[3] = {r ? e.end : e.start, r ? e.ctrlEnd : e.ctrlStart, r ? e.ctrlStart : e.ctrlEnd};
    for (int n = 0; n < 3; ++n) net.P[kPlace[k][n][0]][kPlace[k][n][1]] = Point(vertices_[points[n]]);
  }
  const auto at = [&](int i, int j) { return net.P[i][j].Xyz(); };
  net.P[1][1] = Point(at(0, 1) + at(1, 0) - at(0, 0));
  net.P[1][2] = Point(at(0, 2) + at(1, 3) - at(0, 3));
  net.P[2][2] = Point(at(2, 3) + at(3, 2) - at(3, 3));
  net.P[2][1] = Point(at(3, 1) + at(2, 0) - at(3, 0));
}

Vec2f* Surface_K::GetUV(long i) { return i >= 0 && i < uvs_.GetSize() ? &uvs_[i] : nullptr; }
Vec3f* Surface_K::GetColor(long i) { return i >= 0 && i < colors_.GetSize() ? &colors_[i] : nullptr; }

long Surface_K::GetCorner(Vec3f* out, long room) const {
  if (!out || room <= 0) return 0;
  const long nv = vertices_.GetSize();
  DynArray_K<uint32_t, 32, 0, 0, 4> uses;
  if (!uses.SetSize(nv, false)) return 0;
  for (long i = 0; i < nv; ++i) uses[i] = 0;
  for (long i = 0; i < patches_.GetSize(); ++i) {
    const Patch& p = patches_[i];
    const int n = (p.flags & Patch::TRIANGLE) ? 3 : 4;
    for (int k = 0; k < n; ++k) {
      const Edge& e = edges_[p.edges[k]];
      ++uses[e.start];
      ++uses[e.end];
    }
  }
  long written = 0;
  for (long i = 0; i < nv && written < room; ++i)
    if (uses[i] == 2) out[written++] = vertices_[i];
  return written;
}

long Surface_K::GetMapAnimVector(unsigned long patch, const Vec2f&, Vec3f& out) const {
  if (patch >= static_cast<unsigned long>(patches_.GetSize())) return 0;
  const Patch& p = patches_[static_cast<long>(patch)];
  Vec2f d;
  if (!SurfaceServices_K::Get().GetMapScroll(p.materialAnim, d)) return 0;
  const Vec3f& c0 = Corner(p, 0);
  const Vec3f e1 = Corner(p, 1) - c0, e2 = Corner(p, 2) - c0;
  const Vec2f& uv0 = uvs_[p.uv1[0]];
  const Vec2f g1(uvs_[p.uv1[1]].x - uv0.x, uvs_[p.uv1[1]].y - uv0.y);
  const Vec2f g2(uvs_[p.uv1[2]].x - uv0.x, uvs_[p.uv1[2]].y - uv0.y);
  const float det = g1.x * g2.y - g2.x * g1.y;
  // Collinear UVs tie no direction of the patch to the texture's motion.
  if (det == 0.0f) return 0;
  const float a = (d.y * g2.x - d.x * g2.y) / det;
  const float b = (d.x * g1.y - d.y * g1.x) / det;
  out = e1 * a + e2 * b;
  return 1;
}

uint32_t Surface_K::GetPatchCollisionFlag(const Patch& patch) const {
  return patch.material ? SurfaceServices_K::Get().GetCollisionFlag(patch.material) : 0;
}

// ----------------------------------------------------------- collision cache

Vec4f* Surface_K::GetCollisionPtr(unsigned short patch) {
  ColSurfaceCache_K* cache = SurfaceServices_K::Get().GetColSurfaceCache();
  if (!cache || patch >= patches_.GetSize()) return nullptr;
  Patch& p = patches_[patch];
  if (p.colSlot != ColSurfaceCache_K::kNone) {
    if (cache->Holds(p.colSlot, this, patch)) {
      cache->Touch(p.colSlot);
      return cache->GetSlot(p.colSlot);
    }
    p.colSlot = ColSurfaceCache_K::kNone;
  }
  const uint16_t slot = cache->GetFreeEntry(this, patch);
  Vec4f* v = cache->GetSlot(slot);
  FillColCache(v, p);
  p.colSlot = slot;
  return v;
}

void Surface_K::FillColCache(Vec4f* slot, const Patch& patch) const {
  const long L = CacheLod();
  const long n = L + 1;
  QuadCtrlPoint_K net;
  GetQuadPatchCtrlPoint(patch, net);
  Vec4f* grid = slot;
  Tessellate(net, L, L, [&](long r, long c, Lanes p) { grid[r * n + c] = Vec4f(p[0], p[1], p[2], p[3]); });
  const auto G = [&](long r, long c) { return grid[r * n + c].Xyz(); };
  Vec4f* out = slot + n * n;
  for (long r = 0; r < L; ++r) {
    for (long c = 0; c < L; ++c) {
      const Vec3f a = G(r, c), b = G(r, c + 1), d = G(r + 1, c), e = G(r + 1, c + 1);
      const Vec3f centre = (a + b + d + e) * 0.25f;
      // The farthest corner by its squared distance: one root per quad.
      float reach2 = 0.0f;
      for (const Vec3f* q : {&a, &b, &d, &e}) {
        const float d2 = (*q - centre).GetNorm2();
        if (d2 > reach2) reach2 = d2;
      }
      *out++ = Vec4f(centre.x, centre.y, centre.z, Sqrt(reach2));
      *out++ = UnitWithLength((d - a) ^ (e - a));
      *out++ = UnitWithLength((e - a) ^ (b - a));
    }
  }
  for (long c = 0; c < L; ++c) *out++ = UnitWithLength(G(0, c + 1) - G(0, c));
  for (long r = 0; r < L; ++r) {
    *out++ = UnitWithLength(G(r + 1, 0) - G(r, 0));
    for (long c = 0; c < L; ++c) {
      *out++ = UnitWithLength(G(r + 1, c + 1) - G(r, c + 1));
      *out++ = UnitWithLength(G(r + 1, c + 1) - G(r + 1, c));
      *out++ = UnitWithLength(G(r + 1, c) - G(r, c + 1));
    }
  }
}

void Surface_K::GetQuickCollisionEdges(unsigned short patch, Vec4f* out, long nu, long nv) const {
  if (!out || nu < 1 || nv < 1 || patch >= patches_.GetSize()) return;
  QuadCtrlPoint_K net;
  GetQuadPatchCtrlPoint(patches_[patch], net);
  Tessellate(net, nv, nu, [&](long r, long c, Lanes p) {
    Vec4f& o = out[r * (nu + 1) + c];
    o.x = p[0];
    o.y = p[1];
    o.z = p[2];
  });
}

Vec3f Surface_K::GetLocalCoordFromPatchIdAndUV(ObjectDatas_K*, unsigned long patch, Vec2f uv) {
  if (patch >= static_cast<unsigned long>(patches_.GetSize())) return VEC3F_NULL;
  const Vec4f* slot = GetCollisionPtr(static_cast<unsigned short>(patch));
  if (!slot) return VEC3F_NULL;
  const long L = CacheLod(), n = L + 1;
  const float top = static_cast<float>(L) - 0.0001f;
  const float u = LimitCoord(uv.x * static_cast<float>(L), top);
  const float v = LimitCoord(uv.y * static_cast<float>(L), top);
  const long i = static_cast<long>(std::floor(u)), j = static_cast<long>(std::floor(v));
  const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
  const auto G = [&](long r, long c) { return slot[r * n + c].Xyz(); };
  if (fu + fv < 1.0f) return G(j, i) + (G(j, i + 1) - G(j, i)) * fu + (G(j + 1, i) - G(j, i)) * fv;
  return G(j + 1, i + 1) + (G(j + 1, i) - G(j + 1, i + 1)) * (1.0f - fu) +
         (G(j, i + 1) - G(j + 1, i + 1)) * (1.0f - fv);
}
