/*
 * Reads a patch surface from its record, refuses one whose indices do not fit together, and
 * answers collision and cling queries on it. Load comes first, then EndLoad, which links the
 * material animations, then AfterEndLoad, which fetches the materials whose flags filter the face
 * queries. Sphere, line and moving-sphere queries work in the surface's space: they narrow the
 * patches by voxel index and box, then test the sampled grid GetCollisionPtr finds or fills in the
 * shared cache. Triangle and cling queries test in world space. Patches remember their cache
 * slots, which Empty gives back before dropping them.
 */
#include "engine/geometry/Surface_K.h"

#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/ClingLineResult_K.h"
#include "engine/geometry/ColSurfaceCache_K.h"
#include "engine/geometry/ColTriangleCache_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/MovingSphere_K.h"
#include "engine/geometry/PatchContact_K.h"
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
  // With f(t) = a*t^3 + b*t^2 + c*t + p0, the differences at t = 0 are d1 = f(h) - f(0), d2 =
  // 6*a*h^3 + 2*b*h^2 and d3 = 6*a*h^3. For p0 = p1 = p2 = 0, p3 = 1 and h = 1/2 that is a = 1 and
  // b = c = 0, so d1 = 0.125 and d2 = d3 = 0.75.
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
  // Each sum needs the next difference as it was before this step, so the order matters. In the
  // example above the values run 0, 0.125, 1; adding d2 to d1 first would give 0.875 after one
  // step.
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
  // rows and cols must be at least 1. The four columns' values at one height are the control
  // points of that row's curve. emit gets (rows + 1) * (cols + 1) points, both ends included: 25
  // for a 4 by 4 patch. The last ones come from repeated sums, so they match the control points up
  // to rounding.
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
[[maybe_unused]] Vec4f UnitWithLength(const Vec3f& v) {
  const float len = Sqrt(v.GetNorm2());
  // A length that is not a number fails this test and is divided, so the result is not a number
  // instead of zero.
  if (len <= 1e-6f) return Vec4f(0, 0, 0, 0);
  const Vec3f u = v * (1.0f / len);
  return Vec4f(u.x, u.y, u.z, len);
}

Vec4f Point(const Vec3f& p) { return Vec4f(p.x, p.y, p.z, 1.0f); }

#if defined(__SSE__)
// Four grid points side by side, a component a register.
struct Points4 {
  __m128 x, y, z;
};

// The points p[0] to p[3].
inline Points4 Load4(const Vec4f* p) {
  // Reads sixteen floats, p[0] to p[3] whole, with no alignment needed. The transpose turns the
  // four points into a register of x, one of y, one of z and one of w, which is dropped.
  __m128 a = _mm_loadu_ps(&p[0].x), b = _mm_loadu_ps(&p[1].x), c = _mm_loadu_ps(&p[2].x), d = _mm_loadu_ps(&p[3].x);
  _MM_TRANSPOSE4_PS(a, b, c, d);
  return {a, b, c};
}

// The same operations as Vec3f's, lane by lane.
inline Points4 operator-(const Points4& a, const Points4& b) {
  return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)};
}
inline Points4 Cross(const Points4& a, const Points4& b) {
  return {_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)), _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
          _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}
inline __m128 Norm2(const Points4& v) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, v.x), _mm_mul_ps(v.y, v.y)), _mm_mul_ps(v.z, v.z));
}

// Lanes (x, y, z, w) as count vectors at dst, dst + stride, ...
inline void Store4(__m128 x, __m128 y, __m128 z, __m128 w, Vec4f* dst, long stride, long count) {
  // Transposing back makes each register one whole vector. Lanes from count on are left unwritten,
  // so a short last group does not overwrite what lies behind its row.
  _MM_TRANSPOSE4_PS(x, y, z, w);
  const __m128 v[4] = {x, y, z, w};
  for (long i = 0; i < count; ++i) _mm_storeu_ps(&dst[i * stride].x, v[i]);
}

// UnitWithLength in every lane, stored as Store4 does.
inline void StoreUnits(const Points4& v, Vec4f* dst, long stride, long count) {
  // A zero length makes inv infinite and the products not a number; the mask then clears all four
  // components to 0, as UnitWithLength returns.
  const __m128 len = _mm_sqrt_ps(Norm2(v));
  const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), len);
  // Not "greater than": a length that is not a number divides as one at a time.
  const __m128 keep = _mm_cmpnle_ps(len, _mm_set1_ps(1e-6f));
  Store4(_mm_and_ps(keep, _mm_mul_ps(v.x, inv)), _mm_and_ps(keep, _mm_mul_ps(v.y, inv)),
         _mm_and_ps(keep, _mm_mul_ps(v.z, inv)), _mm_and_ps(keep, len), dst, stride, count);
}
#endif

// The number of quads along each side of a sampled patch. The code that fills a slot and the code
// that reads it must work with the same value, since the slot's layout follows from it. Without a
// cache the default still serves the sampling of edges.
long CacheLod() {
  const ColSurfaceCache_K* cache = SurfaceServices_K::Get().GetColSurfaceCache();
  return cache ? cache->GetLodCollision() : BaseColSurfaceCache_K::kDefaultLod;
}

// v limited to [0, top]; a value that is not a number goes to 0.
float LimitCoord(float v, float top) {
  if (!(v > 0.0f)) return 0.0f;
  return v > top ? top : v;
}

// Reads a list's count and sizes the list for it, leaving the items to the caller. itemBytes and
// kMax are the bounds handed to the cursor. The text in what becomes the reason for either
// failure, so it also stands for a list that could not be sized.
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

// A call from a destructor runs this class's own Clean, which gives the cache slots back while the
// patches still hold their numbers.
Surface_K::~Surface_K() { Clean(); }

long Surface_K::GetNbNormals() { return normals_.GetSize(); }

// ------------------------------------------------------------------- loading

void Surface_K::ReleaseColSlots() {
  // The number is cleared even when no cache is there to take the slot back, so that no patch goes
  // on naming a slot it gave up.
  ColSurfaceCache_K* cache = SurfaceServices_K::Get().GetColSurfaceCache();
  for (long i = 0; i < patches_.GetSize(); ++i) {
    Patch& p = patches_[i];
    if (p.colSlot == ColSurfaceCache_K::kNone) continue;
    if (cache) cache->Release(this, p.colSlot);
    p.colSlot = ColSurfaceCache_K::kNone;
  }
}

// Drops what this class adds to the points. The vertices stay, so Load and Clean deal with those
// themselves.
void Surface_K::Empty() {
  delete index_;
  index_ = nullptr;
  // Must run before the patches are flushed: the slot numbers are stored in them.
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

// Reads the lists in the order they are stored, each count before its items, and returns false
// with why set at the first that does not fit. What was read by then stays in the members, index_
// included; Load empties them. The numbers are taken as they come, and CheckLinks judges them
// afterwards.
bool Surface_K::LoadSurface(BoundedCursor_K& in, const char*& why) {
  if (!LoadPoints(in, why)) return false;
  // Collision and cling edges share one 32-byte layout: centre 12, radius 4, flags 4, curve number
  // 4, and 8 bytes passed over.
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
    // The cone's apex and start, then its axis and cosine: 32 bytes, the
    // reserved 16 after the first 16 included. The cone's test reads all
    // four, and only those bytes can hold the axis and the cosine.
    p.cullCone.apex = in.V3();
    p.cullCone.start = in.F32();
    p.cullCone.axis = in.V3();
    p.cullCone.cosine = in.F32();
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
    // The word as stored; EndLoad has it linked, and AfterEndLoad then finds the material through
    // it.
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
    // u is read in a statement of its own because C++ does not fix the order in which arguments
    // are evaluated; two reads inside the call could swap u and v.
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
  // Single reads are not tested where they are made. The next count catches a cursor that ran out,
  // and after the last list this test does.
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
  // The queries use the numbers the index lists as positions in patches_ without a further test,
  // so an index over more patches than there are is refused. One over fewer passes.
  if (index_->GetNbPatches() > patches_.GetSize()) {
    why = "voxel index made for more patches than the surface has";
    return false;
  }
  return true;
}

// Returns the reason for the first index that does not fit, or null. The queries use edge, vertex,
// UV and tree numbers without testing them again, so this check is what keeps them inside their
// lists. An index equal to the list's size is refused too.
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
    // The word at visList is taken as a count of the words after it. With visList 5 and a count of
    // 3 the list ends at word 8, so at least 9 words are needed: 5 + 1 + 3 = 9. A visList of 0 is
    // not checked.
    if (p.visList != 0 && (p.visList >= nvis || p.visList + 1L + visLists_[p.visList] > nvis))
      return "a patch's visibility list passes the visibility words";
  }
  const long nt = tree_.GetSize();
  for (long i = 0; i < nt; ++i) {
    const SurfaceTreeEle& t = tree_[i];
    for (int k = 0; k < 2; ++k) {
      const long child = t.child[k];
      // Shifting the first child's flag by k gives the flag of child k. An edge leaf's number
      // counts in edgeCols_, another child's in tree_, and a child marked absent is not looked at.
      // The edge flag is asked first, as in WalkEdgeTree.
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
  // One path entry per node is enough: a node is put on the path only in state 0 and leaves that
  // state at once.
  if (!state.SetSize(nt, false) || !path.SetSize(nt, false)) return "no memory to check the edge tree";
  for (long i = 0; i < nt; ++i) state[i] = 0;
  for (long root = 0; root < nt; ++root) {
    if (state[root]) continue;
    long depth = 0;
    // Node 5 starts as 20, becomes 21 and 22 as its children are taken, and divides back into node
    // 5 and child 0, 1 or 2.
    path[depth++] = static_cast<int32_t>(root * 4);
    state[root] = 1;
    while (depth > 0) {
      int32_t& top = path[depth - 1];
      const long node = top / 4, k = top % 4;
      // Both children are done, so nothing below this node leads back to it; it leaves the path
      // and is not searched again.
      if (k == 2) {
        state[node] = 2;
        --depth;
        continue;
      }
      // Moved on before going down, so that the search resumes at the next child when this node is
      // on top again. The reference stays good because path was sized in full beforehand.
      ++top;
      const SurfaceTreeEle& t = tree_[node];
      if (t.flags & ((SurfaceTreeEle::FIRST_IS_EDGE | SurfaceTreeEle::NO_FIRST) << k)) continue;
      const long child = t.child[k];
      // A child still on the path is its own ancestor: with node 0 leading to 1 and 1 back to 0,
      // node 0 is in state 1 when 1 looks at it. A child in state 2 merely has a second parent,
      // which is allowed.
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
  // Starts from nothing, since LoadSurface sets index_ and the patches' slot numbers without
  // giving back what they held.
  Empty();
  BoundedCursor_K in(cursor, SurfaceServices_K::Get().GetClassMgr());
  const char* why = "";
  if (LoadSurface(in, why)) {
    why = CheckLinks();
    if (!why) return;
  }
  SurfaceServices_K::Report("Surface_K %s: surface record refused (%s)", GetDebugName(), why);
  // Empty leaves the points' own lists alone, so they are flushed here as well; a refused surface
  // keeps neither patches nor vertices.
  Empty();
  vertices_.Flush();
  tbvtx_.Flush();
  morpher_.Flush();
  in.SkipRest();
}

void Surface_K::EndLoad() {
  Object_K::EndLoad();
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  // Without a class manager the stored words cannot be linked, so they are nulled instead of being
  // passed on as handles.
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
    // The pointer is kept in the patch, where GetPatchCollisionFlag reads it for each face query;
    // the queries do not look it up again.
    p.material = services.GetTargetMaterial(p.materialAnim);
    if (p.material) continue;
    // The post-increment makes the test true at the first miss only: with patches 3 and 7 lacking
    // a material, first is 3 and missing ends at 2.
    if (!missing++) first = i;
  }
  if (missing)
    SurfaceServices_K::Report("Surface_K %s: %ld of its %ld patches have no material (the first is patch %ld); "
                              "they collide with flags 0",
                              GetDebugName(), missing, patches_.GetSize(), first);
}

bool Surface_K::MarkHandles() {
  // When the base answers false, the patches' animations are not marked either.
  if (!Object_K::MarkHandles()) return false;
  ClassManager_K* cm = SurfaceServices_K::Get().GetClassMgr();
  if (!cm) return true;
  for (long i = 0; i < patches_.GetSize(); ++i)
    if (!patches_[i].materialAnim.IsNull()) cm->MarkHandles(patches_[i].materialAnim);
  return true;
}

// ------------------------------------------------------------- patch queries

const Vec3f& Surface_K::Corner(const Patch& patch, int k) const {
  // Corner k is where edge k begins when the patch's outline is walked. An edge may be stored the
  // other way round: one from vertex 4 to vertex 9, reversed in this patch, begins at 9.
  const Edge& e = edges_[patch.edges[k]];
  return vertices_[patch.IsReversed(k) ? e.end : e.start];
}

// Builds the 4 by 4 control net: twelve points on the outline from the four edges, and four inner
// ones derived from them. An edge's walked end is not written, as that place belongs to the start
// of the next edge. Row 0 is edge 0, the last column edge 1, row 3 edge 2 running backwards, and
// column 0 edge 3 running upwards.
void Surface_K::GetQuadPatchCtrlPoint(const Patch& patch, QuadCtrlPoint_K& net) const {
  // Where edge k puts its walked start and its two controls.
  static constexpr int kPlace[4][3][2] = {{{0, 0}, {0, 1}, {0, 2}},
                                          {{0, 3}, {1, 3}, {2, 3}},
                                          {{3, 3}, {3, 2}, {3, 1}},
                                          {{3, 0}, {2, 0}, {1, 0}}};
  for (int k = 0; k < 4; ++k) {
    const Edge& e = edges_[patch.edges[k]];
    const bool r = patch.IsReversed(k);
    // Walking an edge backwards swaps its two control points as well as its ends.
    const uint16_t points[3] = {r ? e.end : e.start, r ? e.ctrlEnd : e.ctrlStart, r ? e.ctrlStart : e.ctrlEnd};
    for (int n = 0; n < 3; ++n) net.P[kPlace[k][n][0]][kPlace[k][n][1]] = Point(vertices_[points[n]]);
  }
  const auto at = [&](int i, int j) { return net.P[i][j].Xyz(); };
  // Each inner point completes a parallelogram with a corner and its two neighbours on the
  // outline, so the outline must be filled first. From the corner (0,0,0) with neighbours (1,0,0)
  // and (0,0,1) it comes to (1,0,1).
  net.P[1][1] = Point(at(0, 1) + at(1, 0) - at(0, 0));
  net.P[1][2] = Point(at(0, 2) + at(1, 3) - at(0, 3));
  net.P[2][2] = Point(at(2, 3) + at(3, 2) - at(3, 3));
  net.P[2][1] = Point(at(3, 1) + at(2, 0) - at(3, 0));
}

Vec2f* Surface_K::GetUV(long i) { return i >= 0 && i < uvs_.GetSize() ? &uvs_[i] : nullptr; }
Vec3f* Surface_K::GetColor(long i) { return i >= 0 && i < colors_.GetSize() ? &colors_[i] : nullptr; }

// Finds the vertices that serve as a corner of just one patch and returns how many it wrote, room
// at most. A patch counts each of its corners twice, once for each of its edges that meet there,
// so two quads side by side leave 2 at the four outer corners and 4 at the two they share.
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

// Turns the texture's scroll rate into a motion along the patch, in the surface's space. It
// returns 0 and leaves out as it was for an unknown patch, an animation without a rate, or
// collinear UVs. The point asked about is not used, so the whole patch has one answer.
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
  // Solves g1 * a + g2 * b = -d: the picture slides against the change of its coordinates. With g1
  // = (1,0), g2 = (0,1) and d = (0.5,0), det is 1, a is -0.5 and b is 0, so the motion is half of
  // e1, backwards.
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
  // Returns the patch's sampled grid, filling a slot when it has none, or null without a cache or
  // for an unknown patch. The slot may have gone to another patch since, so the remembered number
  // counts only while Holds confirms both surface and patch; otherwise a new slot is taken and
  // filled.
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
  // A slot holds, one after another, the (L + 1) * (L + 1) points, three vectors a quad (bounding
  // sphere and two normals with their lengths), L directions along the first row, and for each row
  // of quads one left edge and three edges a quad. For L = 4 that is 25 + 48 + 4 + 4 * 13 = 129
  // vectors. Whatever reads a slot relies on this order.
  const long L = CacheLod();
  const long n = L + 1;
  QuadCtrlPoint_K net;
  GetQuadPatchCtrlPoint(patch, net);
  Vec4f* grid = slot;
  Tessellate(net, L, L, [&](long r, long c, Lanes p) { grid[r * n + c] = Vec4f(p[0], p[1], p[2], p[3]); });
  Vec4f* const out = slot + n * n;
  Vec4f* const rowZero = out + 3 * L * L;
  // Row r of the edges starts behind the L first-row directions: with L = 4, row 2 starts 4 + 2 *
  // 13 = 30 vectors past rowZero.
  const auto row = [&](long r) { return rowZero + L + r * (1 + 3 * L); };
#if defined(__SSE__)
  // Four quads of a row at a time, corners A = G[r][c], B = G[r][c+1],
  // D = G[r+1][c], E = G[r+1][c+1]; the lanes past the row's end read the
  // points after it (still inside the slot) and are not stored.
  for (long r = 0; r < L; ++r)
    for (long c0 = 0; c0 < L; c0 += 4) {
      // With L = 6 a row is done as four quads and then two.
      const long count = L - c0 < 4 ? L - c0 : 4;
      const Points4 A = Load4(grid + r * n + c0), B = Load4(grid + r * n + c0 + 1);
      const Points4 D = Load4(grid + (r + 1) * n + c0), E = Load4(grid + (r + 1) * n + c0 + 1);
      const Points4 DA = D - A, EA = E - A, BA = B - A;
      Vec4f* quads = out + 3 * (r * L + c0);
      // The quads' spheres: the centre, and the farthest corner by its
      // squared distance (one root a quad).
      const __m128 quarter = _mm_set1_ps(0.25f);
      const Points4 centre{_mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(A.x, B.x), D.x), E.x), quarter),
                           _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(A.y, B.y), D.y), E.y), quarter),
                           _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(A.z, B.z), D.z), E.z), quarter)};
      __m128 reach2 = _mm_setzero_ps();
      // _mm_max_ps returns its second operand when either one is not a number, so such a distance
      // leaves reach2 as it was, as the comparison in the scalar branch does.
      for (const Points4* q : {&A, &B, &D, &E}) reach2 = _mm_max_ps(Norm2(*q - centre), reach2);
      Store4(centre.x, centre.y, centre.z, _mm_sqrt_ps(reach2), quads, 3, count);
      StoreUnits(Cross(DA, EA), quads + 1, 3, count);
      StoreUnits(Cross(EA, BA), quads + 2, 3, count);
      // Neighbouring quads share edges, so these are stored once. The upper edge is written for
      // row 0 alone, since a later row's upper edge is the lower edge of the row before; the left
      // edge likewise for column 0 alone.
      if (r == 0) StoreUnits(BA, rowZero + c0, 1, count);
      Vec4f* edges = row(r);
      if (c0 == 0) StoreUnits(DA, edges, 1, 1);
      StoreUnits(E - B, edges + 1 + 3 * c0, 3, count);
      StoreUnits(E - D, edges + 2 + 3 * c0, 3, count);
      StoreUnits(D - B, edges + 3 + 3 * c0, 3, count);
    }
#else
  // The same vectors in the same places, one quad at a time. A change to the layout has to be made
  // in both branches.
  const auto G = [&](long r, long c) { return grid[r * n + c].Xyz(); };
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
      Vec4f* quad = out + 3 * (r * L + c);
      quad[0] = Vec4f(centre.x, centre.y, centre.z, Sqrt(reach2));
      quad[1] = UnitWithLength((d - a) ^ (e - a));
      quad[2] = UnitWithLength((e - a) ^ (b - a));
    }
  }
  for (long c = 0; c < L; ++c) rowZero[c] = UnitWithLength(G(0, c + 1) - G(0, c));
  for (long r = 0; r < L; ++r) {
    Vec4f* edges = row(r);
    edges[0] = UnitWithLength(G(r + 1, 0) - G(r, 0));
    for (long c = 0; c < L; ++c) {
      edges[1 + 3 * c] = UnitWithLength(G(r + 1, c + 1) - G(r, c + 1));
      edges[2 + 3 * c] = UnitWithLength(G(r + 1, c + 1) - G(r + 1, c));
      edges[3 + 3 * c] = UnitWithLength(G(r + 1, c) - G(r, c + 1));
    }
  }
#endif
}

void Surface_K::GetQuickCollisionEdges(unsigned short patch, Vec4f* out, long nu, long nv) const {
  // Samples the patch without the cache, nu quads across and nv down, and writes (nu + 1) * (nv +
  // 1) points, for which out must have room. Only x, y and z are written; w keeps what it held. A
  // bad argument leaves out untouched.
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
  // Finds the point of the sampled grid at uv, with u running along a row and v down the rows. The
  // point lies on the grid's flat triangles, not on the curved patch itself. An unknown patch or a
  // missing cache gives the null vector.
  if (patch >= static_cast<unsigned long>(patches_.GetSize())) return VEC3F_NULL;
  const Vec4f* slot = GetCollisionPtr(static_cast<unsigned short>(patch));
  if (!slot) return VEC3F_NULL;
  const long L = CacheLod(), n = L + 1;
  // Keeps the cell number below L, so that the corners at i + 1 and j + 1 exist. For L = 4 and
  // uv.x = 1 the coordinate becomes 3.9999: cell 3, with fu at 0.9999.
  const float top = static_cast<float>(L) - 0.0001f;
  const float u = LimitCoord(uv.x * static_cast<float>(L), top);
  const float v = LimitCoord(uv.y * static_cast<float>(L), top);
  const long i = static_cast<long>(std::floor(u)), j = static_cast<long>(std::floor(v));
  const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
  const auto G = [&](long r, long c) { return slot[r * n + c].Xyz(); };
  // Each cell is split along the line from G(j, i + 1) to G(j + 1, i). With fu = 0.75 and fv = 0.5
  // the sum passes 1, so the point is measured from the far corner, a quarter of the way towards
  // G(j + 1, i) and half towards G(j, i + 1).
  if (fu + fv < 1.0f) return G(j, i) + (G(j, i + 1) - G(j, i)) * fu + (G(j + 1, i) - G(j, i)) * fv;
  return G(j + 1, i + 1) + (G(j + 1, i) - G(j + 1, i + 1)) * (1.0f - fu) +
         (G(j, i + 1) - G(j + 1, i + 1)) * (1.0f - fv);
}

// --------------------------------------------------------- collision queries

namespace {

// One entry of the edge-tree walk: a node and how far its visit has gone
// (0 new, 1 first child done, 2 both done).
struct TreeStackEle {
  uint16_t node;
  uint16_t state;
};

// The walk's stack: room in place for the depths content has, growing on the
// heap beyond (a tree without cycles is never deeper than it has nodes).
class TreeStack {
 public:
  bool Empty() const { return size_ == 0; }
  TreeStackEle& Top() { return At(size_ - 1); }
  void Pop() { --size_; }
  bool Push(uint16_t node) {
    // Entry 32, the first beyond the fixed ones, becomes more_[0] in a list of size 1. On failure
    // size_ is unchanged. Growing the list may move its entries, so a reference from Top must not
    // be used after a Push.
    if (size_ >= kInPlace && !more_.SetSize(size_ + 1 - kInPlace)) return false;
    ++size_;
    Top() = TreeStackEle{node, 0};
    return true;
  }

 private:
  static constexpr long kInPlace = 32;
  TreeStackEle& At(long i) { return i < kInPlace ? fixed_[i] : more_[i - kInPlace]; }
  TreeStackEle fixed_[kInPlace];
  DynArray_K<TreeStackEle, 32, 0, 0, 4> more_;
  long size_ = 0;
};

// Every two high-word bits a surface reads in the masks.
constexpr uint32_t kFacesAndEdges = COLHI_SURFACE_FACES | COLHI_SURFACE_EDGES;
// An edge contact carries the edge bit in the high word and no material bits; a face contact
// carries its material's flags in the low word and nothing above them.
const uint64_t kEdgeFlags = ColMask(COLHI_SURFACE_EDGES, 0);

bool Frame(Node_K* node, SurfaceNodeFrame_K& frame) { return SurfaceServices_K::Get().GetNodeFrame(node, frame); }

// The scale is uniform, so one factor fits the radius in all directions.
Sphere_K LocalSphere(const SurfaceNodeFrame_K& f, const Sphere_K& s) {
  return Sphere_K(f.inverse->TransformPoint(s.center), s.radius * f.inverseScale);
}

// The direction is only rotated and keeps its length; the scale goes into the segment's length. On
// a node scaled by 2, a segment of length 10 becomes one of 5.
Segment_K LocalSegment(const SurfaceNodeFrame_K& f, const Segment_K& s) {
  return Segment_K(f.inverse->TransformPoint(s.origin), f.inverseRotation->Apply(s.direction),
                   s.length * f.inverseScale);
}

Capsule_K LocalCapsule(const SurfaceNodeFrame_K& f, const Capsule_K& c) {
  const Segment_K s = LocalSegment(f, c);
  return Capsule_K(s.origin, s.direction, s.length, c.radius * f.inverseScale);
}

// Rotation keeps a unit normal unit up to rounding; only one that drifted is
// divided again.
Vec4f WorldNormal(const SurfaceNodeFrame_K& f, const Vec3f& local) {
  Vec3f n = f.rotation->Apply(local);
  const float n2 = n.GetNorm2();
  if (std::fabs(n2 - 1.0f) > 0.0001f && n2 > 0.0f) n /= Sqrt(n2);
  return Vec4f(n.x, n.y, n.z, 1.0f);
}

// Strict overlap, and the same in the ground plane (x and z only).
bool Overlaps(const Sphere_K& a, const Sphere_K& b) { return SphereVsSphere(a, b); }
bool OverlapsInPlane(const Sphere_K& circle, const Sphere_K& s) {
  const float dx = circle.center.x - s.center.x, dz = circle.center.z - s.center.z;
  const float reach = circle.radius + s.radius;
  return dx * dx + dz * dz < reach * reach;
}

// The patches worth testing: the voxel index's answer to the last query
// asked of it, or every patch.
struct Candidates {
  // Null with a count stands for the patches 0 to count - 1; null with a count of 0 stands for
  // none. Otherwise it points at the index's list and is no copy, so a loop over it must be
  // finished before the index is asked again.
  const int16_t* list = nullptr;
  long count = 0;
  long Patch(long i) const { return list ? list[i] : i; }
};

Candidates AllPatches(long n) { return Candidates{nullptr, n}; }
Candidates Listed(const SeadIndex_K& index) { return Candidates{index.GetIndexList(), index.GetNbIndexList()}; }

// The line through a point straight along up, as a segment of length 1.
Segment_K Vertical(const Vec3f& through, const Vec3f& up) { return Segment_K(through, up, 1.0f); }

// The horizontal cling normal of a piece with unit direction d: up x d for
// an edge hung from its other side (flag 0x1), d x up otherwise.
Vec3f ClingNormal(const Vec3f& d, uint32_t flags) {
  // d = (1,0,0) gives (0,0,1), or (0,0,-1) with the flag. The result is not brought to length 1:
  // it is as long as the horizontal part of d.
  return (flags & 0x1) ? Vec3f(d.z, 0.0f, -d.x) : Vec3f(-d.z, 0.0f, d.x);
}

// 0.02282 squared: how near the query must pass a cling piece to cross it.
constexpr float kClingReach2 = 0.00052075239f;

}  // namespace

long Surface_K::EdgePieces(const Edge& e, const Mat4x4* m, Vec3f* out) const {
  // Samples the edge's curve into pieces + 1 points and returns pieces, so out needs room for
  // kMaxBezierPieces + 1. A detail level of 4 gives 5 pieces, unless the maximum is lower. With a
  // matrix the four control points are moved before sampling, which gives the same curve as moving
  // the samples.
  long pieces = CacheLod() + 1;
  if (pieces < 1) pieces = 1;
  if (pieces > kMaxBezierPieces) pieces = kMaxBezierPieces;
  const auto at = [&](uint16_t i) { return m ? m->TransformPoint(vertices_[i]) : vertices_[i]; };
  SampleBezierEdge(at(e.start), at(e.ctrlStart), at(e.ctrlEnd), at(e.end), pieces, out);
  return pieces;
}

// Hands visit the collision edges whose spheres pass meets, until visit returns false. A tree node
// that fails meets is dropped with all that lies below it, which relies on its circle covering its
// children's. The walk takes the first child before the second, and it ends because CheckLinks has
// refused trees with cycles.
template <class Meets, class Visit>
void Surface_K::WalkEdgeTree(Meets meets, Visit visit) const {
  // Collision edges may come without a tree over them: then each is tested
  // in turn, as the moving-sphere query tests them, so that every query
  // meets the same edges.
  if (tree_.GetSize() == 0) {
    for (long edge = 0; edge < edgeCols_.GetSize(); ++edge)
      if (meets(edgeCols_[edge].sphere) && !visit(edge)) return;
    return;
  }
  TreeStack stack;
  // The walk starts at node 0, so nodes that cannot be reached from it are not visited.
  stack.Push(0);
  while (!stack.Empty()) {
    TreeStackEle& top = stack.Top();
    const SurfaceTreeEle& node = tree_[top.node];
    // The circle is tested on the first visit only; when the walk comes back for the second child,
    // the node has already passed.
    if (top.state >= 2 || (top.state == 0 && !meets(node.circle))) {
      stack.Pop();
      continue;
    }
    // Counted up before the push, since the push may move the stack's entries and leave top
    // dangling. The old value is the child to take now.
    const int k = top.state++;
    if (node.flags & (SurfaceTreeEle::FIRST_IS_EDGE << k)) {
      const long edge = node.child[k];
      if (meets(edgeCols_[edge].sphere) && !visit(edge)) return;
    } else if (!(node.flags & (SurfaceTreeEle::NO_FIRST << k))) {
      if (!stack.Push(static_cast<uint16_t>(node.child[k]))) return;
    }
  }
}

// Appends contacts in the surface's space, then hands those from first on to
// UpdateLocalCollisionSphereSA; contacts of earlier calls lie before first. Edges are tested only
// when wanted asks for them, faces unless they are excluded.
long Surface_K::GetCollisionSphere(Node_K* node, ObjectDatas_K*, const Sphere_K& sphere,
                                   ColSphereResultArray_K& results, uint64_t wanted, uint64_t excluded) {
  const uint32_t want = ColMaskHigh(wanted), without = ColMaskHigh(excluded);
  if ((without & kFacesAndEdges) == kFacesAndEdges) return 0;
  SurfaceNodeFrame_K frame;
  if (!Frame(node, frame)) return 0;
  const Sphere_K local = LocalSphere(frame, sphere);
  const long first = results.GetSize();
  const bool stopAtFirst = (want & COLHI_STOP_AT_FIRST) != 0;

  if ((want & COLHI_SURFACE_EDGES) && edgeCols_.GetSize() > 0) {
    WalkEdgeTree([&](const Sphere_K& circle) { return OverlapsInPlane(circle, local); },
                 [&](long k) {
                   Vec3f points[kMaxBezierPieces + 1];
                   const long pieces = EdgePieces(edges_[edgeCols_[k].edge], nullptr, points);
                   for (long i = 1; i <= pieces; ++i) {
                     // A fresh report for each piece, so that a hit on one does not affect the
                     // test of the next; one edge can add several contacts.
                     CollisionReport_K report;
                     if (!SphereVsEdge(local, Vec4f(points[i - 1]), Vec4f(points[i]), report)) continue;
                     ColSphereResult_K& contact = results.AddNew();
                     contact.point = report.point.Xyz();
                     contact.distance = report.distance;
                     contact.normal = report.normal.Xyz();
                     contact.flags = kEdgeFlags;
                     if (stopAtFirst) return false;
                   }
                   return true;
                 });
  }

  if (!(without & COLHI_SURFACE_FACES) && Overlaps(local, bSphere_)) {
    Candidates candidates = AllPatches(patches_.GetSize());
    if (index_) {
      index_->SetZone(local);
      candidates = Listed(*index_);
    }
    const long L = CacheLod();
    for (long i = 0; i < candidates.count; ++i) {
      const long p = candidates.Patch(i);
      const Patch& patch = patches_[p];
      // The box and the flags come before GetCollisionPtr because that may have to sample the
      // whole patch.
      if (!SphereVsBox(local, patch.box)) continue;
      const uint32_t flags = GetPatchCollisionFlag(patch);
      if (!ColFlagsPass(flags, wanted, excluded)) continue;
      Vec4f* slot = GetCollisionPtr(static_cast<unsigned short>(p));
      if (!slot) continue;
      SphereVsPatch(local, slot, results, L, ColMask(0, flags));
      // Measured from first, so contacts that were in the list before this call do not end the
      // loop.
      if (stopAtFirst && results.GetSize() != first) break;
    }
  }
  return UpdateLocalCollisionSphereSA(results, first, node) ? 1 : 0;
}

// Finds one hit and stores it only if it is nearer than what result holds. The tests share report;
// index and flags are renewed whenever one of them returns true, so that they go with the hit in
// it. index is a patch number for a face and a position in edgeCols_ for an edge, and flags tells
// which.
long Surface_K::GetCollisionLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment,
                                  ColLineResult_K& result, uint64_t wanted, uint64_t excluded) {
  const uint32_t want = ColMaskHigh(wanted), without = ColMaskHigh(excluded);
  if ((without & kFacesAndEdges) == kFacesAndEdges) return 0;
  SurfaceNodeFrame_K frame;
  if (!Frame(node, frame)) return 0;
  const bool stopAtFirst = (want & COLHI_STOP_AT_FIRST) != 0;
  const Segment_K local = LocalSegment(frame, segment);
  const long L = CacheLod();
  CollisionReport_K report;
  long index = 0;
  uint64_t flags = 0;

  if (!(without & COLHI_SURFACE_FACES) && SegmentVsSphere(segment, frame.worldSphere)) {
    Candidates candidates = AllPatches(patches_.GetSize());
    // A ray that the index rejects gives an empty list, not the list of all patches.
    if (index_) candidates = index_->RayCast(local) ? Listed(*index_) : Candidates{};
    for (long i = 0; i < candidates.count; ++i) {
      const long p = candidates.Patch(i);
      const Patch& patch = patches_[p];
      if (!SegmentVsSphere(local, patch.sphere) || !SegmentVsBox(local, patch.box)) continue;
      const uint32_t material = GetPatchCollisionFlag(patch);
      if (!ColFlagsPass(material, wanted, excluded)) continue;
      Vec4f* slot = GetCollisionPtr(static_cast<unsigned short>(p));
      if (!slot || !LineVsPatch(local, slot, report, L)) continue;
      flags = ColMask(0, material);
      index = p;
      if (stopAtFirst) break;
    }
  }

  // A vertical segment runs along the walls, never into them.
  if ((want & COLHI_SURFACE_EDGES) && edgeCols_.GetSize() > 0 &&
      (segment.direction.x != 0.0f || segment.direction.z != 0.0f)) {
    // The curve step matches the pieces of EdgePieces as long as no limit applies there: 0.2 at a
    // detail level of 4.
    const float step = 1.0f / static_cast<float>(L + 1);
    WalkEdgeTree([&](const Sphere_K& circle) { return CylinderSphereVsSegment(circle, local); },
                 [&](long k) {
                   const Edge& e = edges_[edgeCols_[k].edge];
                   if (!LineVsSplineCollide(local, vertices_[e.start], vertices_[e.ctrlStart], vertices_[e.ctrlEnd],
                                            vertices_[e.end], report, step))
                     return true;
                   flags = kEdgeFlags;
                   index = k;
                   return !stopAtFirst;
                 });
  }

  if (!report.IsIntersect()) return 0;
  // The hit is taken to world space first and its distance measured there along the segment, so
  // the node's scale needs no factor. From (0,10,0) straight down, a hit at (0,7,0) is at distance
  // 3.
  const Vec3f point = frame.world->TransformPoint(report.point.Xyz());
  const float distance = (point - segment.origin) * segment.direction;
  // Written so that a tie, or a distance that is not a number, leaves the earlier hit in place.
  if (result.found && !(distance < result.distance)) return 0;
  result.distance = distance;
  result.point = Vec4f(point);
  result.normal = WorldNormal(frame, report.normal.Xyz());
  result.u = result.v = 0.0f;
  result.index = index;
  result.flags = flags;
  result.node = node;
  result.object = this;
  result.objectDatas = datas;
  result.bone = nullptr;
  result.found = 1;
  return 1;
}

// Tests a sphere moving along the capsule's axis against the walls and the patches, with one
// report for both, and stores the hit if its travel is shorter than what result holds. Walls are
// tested only when wanted asks for them; the stop-at-first bit is not read here.
long Surface_K::GetCollisionMovingSphere(Node_K* node, ObjectDatas_K* datas, const Capsule_K& capsule,
                                         ColLineResult_K& result, uint64_t wanted, uint64_t excluded) {
  const uint32_t want = ColMaskHigh(wanted), without = ColMaskHigh(excluded);
  if ((without & kFacesAndEdges) == kFacesAndEdges) return 0;
  SurfaceNodeFrame_K frame;
  if (!Frame(node, frame)) return 0;
  const Capsule_K local = LocalCapsule(frame, capsule);
  const float half = 0.5f * local.length;
  // A sphere around the whole sweep, for the tests that take a sphere: a length of 6 and a radius
  // of 1 give a centre 3 along the way and a radius of 4.
  const Sphere_K reach(local.origin + local.direction * half, half + local.radius);
  CollisionReport_K report;
  long index = 0;
  uint64_t flags = 0;
  // A miss leaves flags and index with the hit found before. On a hit u and v are zeroed, as a
  // wall has no patch coordinates.
  const auto edgeHit = [&](bool hit, long k) {
    if (!hit) return;
    flags = kEdgeFlags;
    index = k;
    report.u = report.v = 0.0f;
  };

  if ((want & COLHI_SURFACE_EDGES) && edgeCols_.GetSize() > 0) {
    // The walls rise along the world's y axis, so that axis is turned into the surface's space,
    // where a tilted node makes it slant.
    const Vec3f up = frame.inverseRotation->Apply(Vec3f(0.0f, 1.0f, 0.0f));
    const Vec4f up4(up.x, up.y, up.z, 0.0f);
    const Segment_K axis(local.origin, local.direction, local.length);
    // The walls stand within the bounding sphere: a path that never comes
    // near its vertical line meets none of them.
    if (std::fabs(DistLineLine(axis, Vertical(bSphere_.center, up))) < local.radius + bSphere_.radius) {
      for (long k = 0; k < edgeCols_.GetSize(); ++k) {
        const Sphere_K& s = edgeCols_[k].sphere;
        if (!(std::fabs(DistLineLine(axis, Vertical(s.center, up))) < s.radius + local.radius)) continue;
        Vec3f points[kMaxBezierPieces + 1];
        const long pieces = EdgePieces(edges_[edgeCols_[k].edge], nullptr, points);
        for (long i = 1; i <= pieces; ++i) {
          // Each sampled point stands for a vertical line and each piece for the vertical face
          // between two of them. With 5 pieces that makes 6 lines and 5 faces; the last line is
          // tested after the loop.
          edgeHit(MovingSphereVsEdgeInfinyUp(local, Vertical(points[i - 1], up), report), k);
          Vec4f a(points[i - 1]), b(points[i]);
          edgeHit(MovingSphereVsFaceInfinyUp(local, a, b, up4, report), k);
        }
        edgeHit(MovingSphereVsEdgeInfinyUp(local, Vertical(points[pieces], up), report), k);
      }
    }
  }

  if (!(without & COLHI_SURFACE_FACES) && patches_.GetSize() > 0 && SphereVsCapsule(bSphere_, local)) {
    Candidates candidates = AllPatches(patches_.GetSize());
    if (index_) {
      // The zone is the sphere around the sweep, not the sweep itself, so patches beside the path
      // can come up; MovingSphereVsPatch decides about those.
      index_->SetZone(reach);
      candidates = Listed(*index_);
    }
    const long L = CacheLod();
    for (long i = 0; i < candidates.count; ++i) {
      const long p = candidates.Patch(i);
      const Patch& patch = patches_[p];
      const uint32_t material = GetPatchCollisionFlag(patch);
      if (!ColFlagsPass(material, wanted, excluded) || !SphereVsBox(reach, patch.box)) continue;
      Vec4f* slot = GetCollisionPtr(static_cast<unsigned short>(p));
      if (!slot || !MovingSphereVsPatch(local, slot, report, L)) continue;
      flags = ColMask(0, material);
      index = p;
    }
  }

  if (!report.IsIntersect()) return 0;
  // The travel in world units, compared as every object's moving-sphere hit is.
  const float travel = report.distance * frame.scale;
  if (result.found && !(travel < result.distance)) return 0;
  result.distance = travel;
  result.point = Vec4f(frame.world->TransformPoint(report.point.Xyz()));
  result.normal = WorldNormal(frame, report.normal.Xyz());
  result.u = report.u;
  result.v = report.v;
  result.index = index;
  result.flags = flags;
  result.node = node;
  result.object = this;
  result.objectDatas = datas;
  result.bone = nullptr;
  result.found = 1;
  return 1;
}

long Surface_K::GetCollisionCapsule(Node_K*, ObjectDatas_K*, const Capsule_K&, ColCapsuleResultArray_K&, uint64_t,
                                    uint64_t) {
  // Capsule queries find nothing on a surface; the results are left as they are.
  return 0;
}

// Adds the triangles the sphere meets to out and returns how many. The patches are sorted out with
// the sphere in the surface's space, but the world-space sphere is passed on, because the cached
// triangles are in world space. wanted is handed along but filters nothing.
long Surface_K::GetCollisionTriangles(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                                      TriangleFlagArray_K& out, uint64_t wanted, uint64_t excluded) {
  if (ColMaskHigh(excluded) & COLHI_SURFACE_FACES) return 0;
  SurfaceNodeFrame_K frame;
  if (!Frame(node, frame)) return 0;
  const Sphere_K local = LocalSphere(frame, sphere);
  if (!Overlaps(local, bSphere_)) return 0;
  Candidates candidates = AllPatches(patches_.GetSize());
  if (index_) {
    index_->SetZone(local);
    candidates = Listed(*index_);
  }
  long total = 0;
  for (long i = 0; i < candidates.count; ++i) {
    const long p = candidates.Patch(i);
    const Patch& patch = patches_[p];
    if (!Overlaps(local, patch.sphere) || !SphereVsBox(local, patch.box)) continue;
    if (GetPatchCollisionFlag(patch) & ColMaskLow(excluded)) continue;
    total += GetCollisionTrianglesFromPatch(node, datas, sphere, out, wanted, excluded, &patch, static_cast<short>(p));
  }
  return total;
}

// The patch's triangles are made in world space when the cache has no entry for this node and
// patch; each call then tests the cached ones against the sphere. patch and number must name the
// same patch, since the flags come from one and the points from the other.
long Surface_K::GetCollisionTrianglesFromPatch(Node_K* node, ObjectDatas_K*, const Sphere_K& sphere,
                                               TriangleFlagArray_K& out, uint64_t, uint64_t excluded,
                                               const Patch* patch, short number) {
  if (!patch || number < 0 || number >= patches_.GetSize()) return 0;
  const uint32_t material = GetPatchCollisionFlag(*patch);
  if (material & ColMaskLow(excluded)) return 0;
  ColTriangleCache_K* cache = SurfaceServices_K::Get().GetColTriangleCache();
  SurfaceNodeFrame_K frame;
  if (!cache || !Frame(node, frame)) return 0;
  // The patch number spread as the addresses of 176-byte patches the hash
  // was made for.
  const uint32_t key1 = frame.handleWord, key2 = static_cast<uint32_t>(number) * 176u;
  ColTriangleCache_K::Entry* entry = cache->Get(key1, key2);
  if (!entry) {
    // Two bits each: up to 4 x 4 quads, 5 x 5 points.
    const long nu = ((patch->flags >> 7) & 3) + 1, nv = ((patch->flags >> 9) & 3) + 1;
    // Each quad gives two triangles: nu = 2 and nv = 4 need 16 triangles over 15 points. The grid
    // of 25 holds the largest case, 4 by 4 quads.
    entry = cache->GetNew(key1, key2, static_cast<uint32_t>(2 * nu * nv));
    if (!entry || entry->first < 0) return 0;
    Vec4f grid[25];
    GetQuickCollisionEdges(static_cast<unsigned short>(number), grid, nu, nv);
    const auto G = [&](long r, long c) { return Vec4f(frame.world->TransformPoint(grid[r * (nu + 1) + c].Xyz())); };
    int32_t record = entry->first;
    // The entry's records form a chain through next; each call writes one record and moves on to
    // the one after it.
    const auto fill = [&](const Vec4f& a, const Vec4f& b, const Vec4f& c) {
      ColTriangleCache_K::Record* t = cache->GetTri(record);
      if (!t) return;
      t->Set(a, b, c);
      record = t->next;
    };
    for (long r = 0; r < nv; ++r)
      for (long c = 0; c < nu; ++c) {
        // A and B are the quad's corners on the next row, C and D those on this one; both
        // triangles share the diagonal from A to D.
        const Vec4f A = G(r + 1, c), B = G(r + 1, c + 1), C = G(r, c), D = G(r, c + 1);
        fill(A, B, D);
        fill(A, D, C);
      }
  }
  PENETRATION penetration;
  long added = 0;
  int32_t record = entry->first;
  // A negative record ends the chain. The count limit makes the loop end even if the chain ran in
  // a circle.
  for (long guard = 0; record >= 0 && guard < ColTriangleCache_K::kNbTriangles; ++guard) {
    const ColTriangleCache_K::Record* t = cache->GetTri(record);
    if (!t) break;
    if (SphereVsFastTriPen(sphere, *t, penetration, true)) {
      TriangleFlag_K listed;
      // Assigned through the base type, so that only the triangle's own part is copied; the
      // material flags are added separately.
      static_cast<CollisionFastTriangle_K&>(listed) = *t;
      listed.flags = material;
      out.Add(listed);
      ++added;
    }
    record = t->next;
  }
  return added;
}

// ------------------------------------------------------------------ clinging

const EdgeCol* Surface_K::GetClingEdge(long k) const {
  return k >= 0 && k < clingEdges_.GetSize() ? &clingEdges_[k] : nullptr;
}

// Looks for the place where the segment passes a cling edge nearest to the segment's start, and
// keeps it if it is nearer than what result holds. The work is done in world space, so distances
// compare between nodes. It returns 1 only if this call stored a hit; one already in result does
// not count.
long Surface_K::GetClingLines(Node_K* node, ObjectDatas_K*, const Segment_K& segment, ClingLineResult_K& result) {
  SurfaceNodeFrame_K frame;
  if (clingEdges_.GetSize() == 0 || !Frame(node, frame)) return 0;
  const Sphere_K around(segment.origin, segment.length);
  const Sphere_K bound = *frame.world * bSphere_;
  if (!SphereVsSphere(around, bound) || !SegmentVsSphere(segment, bound)) return 0;
  const Vec3f& O = segment.origin;
  const Vec3f& u = segment.direction;
  bool stored = false;
  for (long k = 0; k < clingEdges_.GetSize(); ++k) {
    const EdgeCol& edge = clingEdges_[k];
    Sphere_K near = *frame.world * edge.sphere;
    // Brings the sphere to the height of the segment's start, so this first test is not decided by
    // that height difference. The piece test below measures in all three dimensions.
    near.center.y = O.y;
    if (!SegmentVsSphere(segment, near)) continue;
    Vec3f points[kMaxBezierPieces + 1];
    const long pieces = EdgePieces(edges_[edge.edge], frame.world, points);
    const float h = 1.0f / static_cast<float>(pieces);
    for (long i = 1; i <= pieces; ++i) {
      const Segment_K piece(points[i - 1], points[i]);
      // A piece without length has no direction to cross.
      if (!(piece.length > 1e-6f)) continue;
      const Vec3f& P = piece.origin;
      const Vec3f& e = piece.direction;
      const Vec3f w = O - P;
      // The nearest points of two lines with unit directions: s along the piece, q along the
      // query. With P = (0,0,0), e = (1,0,0), O = (1,0,-2) and u = (0,0,1), a is 1, b is 0 and g
      // is -2, so s = 1 and q = 2, and X and Y meet at (1,0,0).
      const float a = w * e, b = e * u, g = w * u;
      const float parallel = 1.0f - b * b;
      // Parallel lines have no single crossing, and the divisions below would be by zero.
      if (!(parallel > 0.0f)) continue;
      const float s = (a - b * g) / parallel;
      // s must fall on the piece, while q is clamped to the segment; for a crossing beyond the
      // segment the gap below is thus measured from the segment's nearer end.
      if (s < 0.0f || s > piece.length) continue;
      const float q = Clamp((b * a - g) / parallel, 0.0f, segment.length);
      const Vec3f X = P + e * s, Y = O + u * q;
      if ((Y - X).GetNorm2() >= kClingReach2) continue;
      const float d2 = (X - O).GetNorm2();
      // Compared as squares, so the root is taken only for a hit that is kept. A tie leaves the
      // earlier hit.
      if (result.found && d2 >= result.distance * result.distance) continue;
      result.distance = Sqrt(d2);
      result.point = X;
      result.normal = ClingNormal(e, edge.flags);
      result.found = 1;
      result.node = node;
      result.object = this;
      result.clingEdge = static_cast<uint32_t>(k);
      // The parameter on the whole curve, of which each piece covers h. Halfway along the third of
      // 5 pieces, h is 0.2 and the parameter 2 * 0.2 + 0.1 = 0.5.
      result.parameter = static_cast<float>(i - 1) * h + h * Sqrt((X - P).GetNorm2()) / piece.length;
      stored = true;
    }
  }
  return stored ? 1 : 0;
}

// Turns a length along a cling edge into a curve parameter, measured over straight chords after m
// is applied. The position is then taken on the curve itself, not on the chord. A length past the
// end gives the last point and 1; an unknown edge gives 0 and leaves pos alone.
float Surface_K::GetEdgePosAndTFromLen(const Mat4x4& m, long k, float length, Vec3f& pos) const {
  const EdgeCol* edge = GetClingEdge(k);
  if (!edge) return 0.0f;
  const Edge& e = edges_[edge->edge];
  Vec3f points[kMaxBezierPieces + 1];
  const long pieces = EdgePieces(e, &m, points);
  const float h = 1.0f / static_cast<float>(pieces);
  float rest = length;
  for (long i = 1; i <= pieces; ++i) {
    const float chord = Sqrt((points[i] - points[i - 1]).GetNorm2());
    // With five chords of length 2 and a length of 5, two chords are passed, 1 remains on the
    // third, and t is 0.4 + 1 * 0.2 / 2 = 0.5.
    if (chord > rest) {
      // A piece without length is passed at its start.
      const float t = static_cast<float>(i - 1) * h + (chord > 0.0f ? rest * h / chord : 0.0f);
      pos = BezierEdgeAt(points[0], m.TransformPoint(vertices_[e.ctrlStart]), m.TransformPoint(vertices_[e.ctrlEnd]),
                         points[pieces], t);
      return t;
    }
    rest -= chord;
  }
  pos = points[pieces];
  return 1.0f;
}

// The reverse of GetEdgePosAndTFromLen over the same chords: t = 0.5 on five chords of length 2
// passes two pieces, leaves 0.1 of 0.2 on the third, and gives 4 + 2 * 0.1 / 0.2 = 5. pos may be
// null. A t past the end gives the full length and the last point.
float Surface_K::GetEdgeLengthAndPosFromT(const Mat4x4& m, long k, float t, Vec3f* pos) const {
  const EdgeCol* edge = GetClingEdge(k);
  if (!edge) return 0.0f;
  const Edge& e = edges_[edge->edge];
  Vec3f points[kMaxBezierPieces + 1];
  const long pieces = EdgePieces(e, &m, points);
  const float h = 1.0f / static_cast<float>(pieces);
  float length = 0.0f, rest = t;
  for (long i = 1; i <= pieces; ++i) {
    const float chord = Sqrt((points[i] - points[i - 1]).GetNorm2());
    if (rest < h) {
      length += chord * rest / h;
      if (pos)
        *pos = BezierEdgeAt(points[0], m.TransformPoint(vertices_[e.ctrlStart]),
                            m.TransformPoint(vertices_[e.ctrlEnd]), points[pieces], t);
      return length;
    }
    length += chord;
    rest -= h;
  }
  if (pos) *pos = points[pieces];
  return length;
}
