/*
 * Stores a mesh's collision faces and the box tree over them, and answers segment, swept-sphere
 * and sphere queries. Load fills both arrays from the record; Check then compares them with the
 * vertex and material counts, which Load does not have, and proves the tree can be walked. Each
 * query goes through Walk, which drops subtrees by their boxes and hands the leaves to a lambda;
 * that filters faces by their material's collision flags around the exact triangle test. Vertices
 * and materials come from the caller at each call, and the queries index the vertices without a
 * test, so the arrays must be the ones Check passed.
 */
#include "engine/geometry/AABBCol_K.h"

#include <utility>

#include "engine/geometry/ColTriangleCache_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/MeshServices_K.h"
#include "engine/geometry/MovingSphere_K.h"
#include "engine/geometry/SurfaceServices_K.h"

#include "engine/geometry/BoundedCursor_K.h"

namespace {
// Face and node indices are 16-bit in the stream.
constexpr uint32_t kMaxIndexed = 0xFFFF;
}  // namespace

// Reads faces, then nodes, and leaves a reason in why whenever it returns false. The arrays may
// then be partly filled, so a caller must not query them.
bool AABBCol_K::Load(BoundedCursor_K& in, const char*& why) {
  why = nullptr;
  const uint32_t f = in.Count(kFaceSize, kMaxIndexed);
  if (!in.ok || !faces_.SetSize(static_cast<long>(f), false)) {
    why = "face count beyond the record";
    return false;
  }
  for (uint32_t i = 0; i < f; ++i) {
    FaceCol_K& face = faces_[i];
    for (uint16_t& c : face.corners) c = in.U16();
    face.material = in.U16();
  }
  const uint32_t t = in.Count(kNodeSize, kMaxIndexed);
  if (!in.ok || !nodes_.SetSize(static_cast<long>(t), false)) {
    why = "tree node count beyond the record";
    return false;
  }
  for (uint32_t i = 0; i < t; ++i) {
    AABBNode_K& node = nodes_[i];
    node.min = in.V3();
    // The child numbers lie between the two corners of the box in the record, so these reads must
    // keep their order.
    const uint16_t first = in.U16();
    const uint16_t second = in.U16();
    node.max = in.V3();
    const uint16_t firstFace = in.U16();
    const uint16_t faceCount = in.U16();
    // Two zeros mark a leaf, whose word packs the first face above the face count: three faces
    // from face 5 give 0x00050003.
    if (first == 0 && second == 0) {
      node.child = 0;
      node.leaf = (uint32_t{firstFace} << 16) | faceCount;
      continue;
    }
    // 1-based; the root (1) is nobody's child, so an inner node's child
    // word is never 0.
    if (first < 2 || second < 2 || first > t || second > t) {
      why = "a tree node's child is the root or beyond the nodes";
      return false;
    }
    // The stream's 1-based numbers become indices: children 2 and 3 are stored as 1 and 2. An
    // inner node keeps its first child in the word that holds the face range in a leaf.
    node.leaf = first - 1u;
    node.child = second - 1u;
  }
  // Single reads are not tested in the loop, so a record that ended inside the nodes is caught
  // here.
  if (!in.ok) why = "tree beyond the record";
  return in.ok;
}

// Returns null when faces and tree fit these counts, otherwise a text for the first thing found
// wrong. A mesh without nodes passes once its faces do.
const char* AABBCol_K::Check(long nbVertices, long nbMaterials) const {
  for (long i = 0; i < faces_.GetSize(); ++i) {
    const FaceCol_K& face = faces_[i];
    for (uint16_t c : face.corners)
      if (c >= nbVertices) return "a face names a corner beyond the collision vertices";
    if (face.material >= nbMaterials) return "a face names a material beyond the materials";
  }
  const long n = nodes_.GetSize();
  if (n == 0) return nullptr;
  // The walk of the queries, in their order, without its box tests.
  DynArray_K<uint8_t, 32, 0, 0, 4> reached;
  if (!reached.SetSize(n, false)) return "no memory to check the tree";
  for (long i = 0; i < n; ++i) reached[i] = 0;
  // The depth test comes after both pushes: a full stack loses one entry and gains two, so
  // kStackSize + 1 entries must fit for a moment.
  uint32_t stack[kStackSize + 2];
  long top = 0;
  stack[top++] = 0;
  reached[0] = 1;
  while (top > 0) {
    const AABBNode_K& node = nodes_[stack[--top]];
    if (!node.IsLeaf()) {  // a leaf: its child word is 0
      // With 10 faces, a leaf of two from face 8 passes and one of three does not.
      if (long{node.GetFirstFaceId()} + node.GetFaceNb() > faces_.GetSize())
        return "a leaf's faces run beyond the faces";
      continue;
    }
    for (uint32_t c : {node.GetSecondChild(), node.GetFirstChild()}) {
      // This refuses loops as well as shared nodes, and since a node is pushed at most once the
      // walk must end. Load has already kept child indices inside the array.
      if (reached[c]) return "a tree node is reached twice";
      reached[c] = 1;
      stack[top++] = c;
    }
    if (top > kStackSize) return "the tree is deeper than its walks can hold";
  }
  return nullptr;
}

void AABBCol_K::Flush() {
  faces_.Flush();
  nodes_.Flush();
}

// ------------------------------------------------------------- node tests

bool AABBNode_K::Vs(const Sphere_K& sphere) const {
  const float c[3] = {sphere.center.x, sphere.center.y, sphere.center.z};
  const float lo[3] = {min.x, min.y, min.z};
  const float hi[3] = {max.x, max.y, max.z};
  float d2 = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // e is how far the centre lies outside the box on this axis, 0 when within it, so d2 becomes
    // the squared distance to the nearest point of the box. For a box from 0 to 1 and a centre (3,
    // 0.5, 2), d2 is 4 + 0 + 1 = 5: radius 2 misses, radius 3 hits. Touching counts as a hit.
    const float e = c[i] < lo[i] ? c[i] - lo[i] : (c[i] > hi[i] ? c[i] - hi[i] : 0.0f);
    d2 += e * e;
  }
  return d2 <= sphere.radius * sphere.radius;
}

namespace {

// Tests each axis by itself and never intersects the three ranges, so it may pass a box the
// segment misses, which costs a needless visit but loses no hit. For a box from 0 to 1, origin
// (-1, -3, 0.5), direction (0.6, 0.8, 0) and length 10, x is inside for t from 1.67 to 3.33 and y
// from 3.75 to 5: never together, yet the box passes. Comparing t with length takes the direction
// to be of unit length.
bool SegmentVsSlabs(const Segment_K& seg, const Vec3f& lo3, const Vec3f& hi3) {
  const float o[3] = {seg.origin.x, seg.origin.y, seg.origin.z};
  const float d[3] = {seg.direction.x, seg.direction.y, seg.direction.z};
  const float lo[3] = {lo3.x, lo3.y, lo3.z};
  const float hi[3] = {hi3.x, hi3.y, hi3.z};
  for (int i = 0; i < 3; ++i) {
    // A segment parallel to the slab stays in or out for its whole length; dividing by the zero
    // would give infinities or NaN.
    if (d[i] == 0.0f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float t1 = (lo[i] - o[i]) / d[i];
    float t2 = (hi[i] - o[i]) / d[i];
    // A negative direction meets the high side first; after the swap t1 is the entry and t2 the
    // exit.
    if (t1 > t2) std::swap(t1, t2);
    if (t2 < 0.0f || t1 > seg.length) return false;
  }
  return true;
}

}  // namespace

bool AABBNode_K::Vs(const Segment_K& seg) const { return SegmentVsSlabs(seg, min, max); }

bool AABBNode_K::Vs(const Capsule_K& cap) const {
  // Instead of sweeping a sphere, the box grows and the capsule's axis is tested as a segment.
  // Growing by the radius would already cover each centre from which the sphere touches the box,
  // so the factor only makes the test more generous.
  const float g = cap.radius * 1.41422f;
  const Vec3f grow(g, g, g);
  return SegmentVsSlabs(cap, min - grow, max + grow);
}

// ------------------------------------------------------------------ walks

namespace {

// The pending nodes of a walk: 32 in place, more on the heap should a tree
// ever need them.
class LeafWalkStack {
 public:
  ~LeafWalkStack() { more_.Flush(); }
  // top_ counts both stores: entries below kStackSize lie in fixed_, the later ones in more_ in
  // the same order. A failed Add returns before the count moves, which keeps Pop in step with what
  // was really stored.
  void Push(uint32_t i) {
    if (top_ < AABBCol_K::kStackSize)
      fixed_[top_] = i;
    else if (more_.Add(i) < 0)
      return;  // out of memory: the node is not visited
    ++top_;
  }
  bool Pop(uint32_t& i) {
    if (top_ == 0) return false;
    --top_;
    if (top_ < AABBCol_K::kStackSize) {
      i = fixed_[top_];
    } else {
      i = more_[more_.GetSize() - 1];
      more_.SetSize(more_.GetSize() - 1, false);
    }
    return true;
  }

 private:
  uint32_t fixed_[AABBCol_K::kStackSize];
  long top_ = 0;
  DynArray_K<uint32_t, 32, 0, 0, 4> more_;
};

// The collision flags of consecutive faces: the material's word is fetched
// only when the material changes from one face to the next.
class FaceFlags {
 public:
  explicit FaceFlags(const ColMaterialArray_K& materials) : materials_(materials) {}
  uint32_t Of(const FaceCol_K& face) {
    // Of remembers one material only, so a run of faces sharing it costs one fetch, while
    // alternating materials fetch each time. A material beyond the array gets flags 0.
    if (face.material != last_) {
      last_ = face.material;
      flags_ = face.material < materials_.GetSize()
                   ? MeshServices_K::Get().GetCollisionFlag(materials_[face.material])
                   : 0;
    }
    return flags_;
  }

 private:
  const ColMaterialArray_K& materials_;
  // One more than a 16-bit material can be, so the first face always fetches.
  uint32_t last_ = 0xFFFF + 1;
  uint32_t flags_ = 0;
};

// Visits the leaves whose boxes and whose ancestors' boxes pass the test,
// the first child before the second.
template <class Shape, class Leaf>
void Walk(const AABBCol_K::NodeArray_K& nodes, const Shape& shape, Leaf leaf) {
  // Boxes are tested when a node is popped, so a failed test drops the whole subtree before its
  // children are pushed. A hit neither shortens the shape nor ends the walk: leaf is called for
  // each leaf that passes.
  LeafWalkStack stack;
  stack.Push(0);
  uint32_t i;
  while (stack.Pop(i)) {
    if (i >= static_cast<uint32_t>(nodes.GetSize())) continue;
    const AABBNode_K& node = nodes[i];
    if (!node.Vs(shape)) continue;
    if (node.IsLeaf()) {  // an inner node: its child word is not 0
      // The stack gives back the last entry first, so the second child goes in before the first.
      stack.Push(node.GetSecondChild());
      stack.Push(node.GetFirstChild());
      continue;
    }
    leaf(i, node);
  }
}

bool Walkable(const AABBCol_K::NodeArray_K& nodes, long nbVertices) { return nodes.GetSize() > 0 && nbVertices > 0; }

// Whether X projects onto the triangle, with the face test's tolerance.
bool OverFace(const Vec3f& X, const Vec4f (&c)[3]) {
  const Vec3f a = c[0].Xyz(), b = c[1].Xyz(), d = c[2].Xyz();
  const Vec3f n = (b - a) ^ (d - a);
  const float k = Sqrt(n.GetNorm2());
  // A triangle with hardly any area has no usable normal; it counts as not under X, and
  // SweepTriangle then keeps the rim touch.
  if (k <= 0.000001f) return false;
  const Vec3f u = n / k;
  // Each term is twice the signed area of X with one edge, seen along the normal, so X need not
  // lie in the plane. All three must be positive or within the tolerance of zero.
  return ((a - X) ^ (b - X)) * u >= -0.0001f && ((b - X) ^ (d - X)) * u >= -0.0001f &&
         ((d - X) ^ (a - X)) * u >= -0.0001f;
}

// The face test alone lets a sphere through the convex edges and corners of
// a mesh: they are swept too, as the patch surfaces sweep theirs. A touch of
// the rim whose centre stands over the face belongs to the face, which meets
// the sphere no later (or, from behind, not at all): such a touch is left to
// the face test, so that faces keep their answers, also on the inner edges
// of a flat floor where the two tests tie.
bool SweepTriangle(const Capsule_K& cap, const Vec4f (&c)[3], CollisionReport_K& report) {
  // Rim touches go into a copy, so one that is left to the face test leaves no trace in the
  // caller's report.
  CollisionReport_K rim = report;
  bool rimHit = false;
  for (int k = 0; k < 3; ++k) rimHit |= MovingSphereVsVertex(cap, c[k], rim);
  for (int k = 0; k < 3; ++k) rimHit |= MovingSphereVsEdge(cap, c[k], c[(k + 1) % 3], rim);
  bool stored = false;
  if (rimHit && !OverFace(rim.point.Xyz(), c)) {
    report = rim;
    stored = true;
  }
  // The face test stands left of the || so that it runs even when a rim touch is stored, and it
  // works on the report holding that touch.
  return MovingSphereVsTri(cap, c[0], c[1], c[2], report) || stored;
}

}  // namespace

bool AABBCol_K::Intersect(const Segment_K& seg, const Vec3f_S16_K* v, long nbVertices, CollisionReport_K& report,
                          const ColMaterialArray_K& materials, uint64_t wanted, uint64_t excluded) const {
  if (!Walkable(nodes_, nbVertices)) return false;
  // Tells whether a face of this mesh gave a hit in this call, whatever the report held on entry.
  bool hit = false;
  FaceFlags flags(materials);
  Walk(nodes_, seg, [&](uint32_t, const AABBNode_K& leaf) {
    const long end = long{leaf.GetFirstFaceId()} + leaf.GetFaceNb();
    for (long f = leaf.GetFirstFaceId(); f < end && f < faces_.GetSize(); ++f) {
      const FaceCol_K& face = faces_[f];
      const uint32_t fl = flags.Of(face);
      if (!ColFlagsPass(fl, wanted, excluded)) continue;
      if (SegmentVsTri(seg, v[face.corners[0]], v[face.corners[1]], v[face.corners[2]], report)) {
        // Written only after a hit, so a face that fails the test cannot replace the flags of the
        // one that hit before it.
        report.flags = ColMask(0, fl);
        hit = true;
      }
    }
  });
  return hit;
}

bool AABBCol_K::Intersect(const Capsule_K& cap, const Vec3f_S16_K* v, long nbVertices, CollisionReport_K& report,
                          const ColMaterialArray_K& materials, uint64_t wanted, uint64_t excluded) const {
  if (!Walkable(nodes_, nbVertices)) return false;
  bool hit = false;
  FaceFlags flags(materials);
  Walk(nodes_, cap, [&](uint32_t, const AABBNode_K& leaf) {
    const long end = long{leaf.GetFirstFaceId()} + leaf.GetFaceNb();
    for (long f = leaf.GetFirstFaceId(); f < end && f < faces_.GetSize(); ++f) {
      const FaceCol_K& face = faces_[f];
      const uint32_t fl = flags.Of(face);
      if (!ColFlagsPass(fl, wanted, excluded)) continue;
      Vec4f c[3];
      // The corners are unpacked once here because SweepTriangle uses them in seven tests: three
      // corners, three edges and the face.
      Vec3f_S16_K::Get(v[face.corners[0]], v[face.corners[1]], v[face.corners[2]], c[0], c[1], c[2]);
      const bool stored = SweepTriangle(cap, c, report);
      if (stored) {
        report.flags = ColMask(0, fl);
        hit = true;
      }
    }
  });
  return hit;
}

void AABBCol_K::Intersects(const Sphere_K& sphere, const Vec3f_S16_K* v, long nbVertices,
                           ColSphereResultArray_K& contacts, const ColMaterialArray_K& materials, uint64_t wanted,
                           uint64_t excluded) const {
  if (!Walkable(nodes_, nbVertices)) return;
  FaceFlags flags(materials);
  Walk(nodes_, sphere, [&](uint32_t, const AABBNode_K& leaf) {
    const long end = long{leaf.GetFirstFaceId()} + leaf.GetFaceNb();
    for (long f = leaf.GetFirstFaceId(); f < end && f < faces_.GetSize(); ++f) {
      const FaceCol_K& face = faces_[f];
      const uint32_t fl = flags.Of(face);
      if (!ColFlagsPass(fl, wanted, excluded)) continue;
      // The triangle test does not know the face's number, so it is written into the last contact,
      // the one a successful test has just added.
      if (SphereVsTri(sphere, v[face.corners[0]], v[face.corners[1]], v[face.corners[2]], contacts, ColMask(0, fl)))
        contacts[contacts.GetSize() - 1].index = f;
    }
  });
}

// Lists the world-space triangles the sphere touches, adding to what out already holds. The tree
// is walked with the sphere in mesh space and the triangles are tested with the one in world
// space, so local and world must be the same sphere under the node's matrix.
void AABBCol_K::Intersects(Node_K* node, const Sphere_K& local, const Sphere_K& world, const Vec3f_S16_K* v,
                           long nbVertices, ColTriangleArray_K& out, const ColMaterialArray_K& materials,
                           uint64_t wanted, uint64_t excluded) const {
  if (!Walkable(nodes_, nbVertices)) return;
  const MeshServices_K& services = MeshServices_K::Get();
  const Mat4x4& M = services.GetWorldMatrix(node);
  ColTriangleCache_K* cache = services.GetColTriangleCache();
  const uint32_t key1 = services.GetHandleWord(node);
  FaceFlags flags(materials);
  auto worldTri = [&](const FaceCol_K& face, CollisionFastTriangle_K& tri) {
    Vec4f c[3];
    for (int k = 0; k < 3; ++k) {
      Vec4f p;
      v[face.corners[k]].Get(p);
      const Vec3f w = M.TransformPoint(p.Xyz());
      c[k] = Vec4f(w.x, w.y, w.z, 1.0f);
    }
    tri.Set(c[0], c[1], c[2]);
  };
  // The flags and the sphere are applied here, after the cache, so cached triangles depend on
  // neither and serve later queries with other masks or spheres.
  auto consider = [&](const FaceCol_K& face, const CollisionFastTriangle_K& tri) {
    const uint32_t fl = flags.Of(face);
    if (!ColFlagsPass(fl, wanted, excluded)) return;
    PENETRATION pen;
    if (!SphereVsFastTriPen(world, tri, pen, true)) return;
    TriangleFlag_K listed;
    // Assigns only the triangle part of the listed record; its flags are set on their own below.
    static_cast<CollisionFastTriangle_K&>(listed) = tri;
    listed.flags = fl;
    out.Add(listed);
  };
  Walk(nodes_, local, [&](uint32_t index, const AABBNode_K& leaf) {
    const long first = leaf.GetFirstFaceId();
    const long end = first + leaf.GetFaceNb();
    if (!cache) {
      for (long f = first; f < end && f < faces_.GetSize(); ++f) {
        CollisionFastTriangle_K tri;
        worldTri(faces_[f], tri);
        consider(faces_[f], tri);
      }
      return;
    }
    // Leaves 32 apart, as the nodes' addresses were for the cache's hash.
    const uint32_t key2 = index * 32u;
    ColTriangleCache_K::Entry* entry = cache->Get(key1, key2);
    if (!entry) {
      entry = cache->GetNew(key1, key2, leaf.GetFaceNb());
      // The leaf is left out whole and reported, so the list can lack triangles the sphere
      // touches.
      if (!entry) {
        SurfaceServices_K::Report("Mesh_K: a leaf of %u faces passes the collision triangle cache, not listed",
                                  unsigned{leaf.GetFaceNb()});
        return;
      }
      // The leaf's triangles are stored in face order along the chain of records, including faces
      // the flags will refuse. The loop below relies on this: it steps f and r together to pair
      // each record with its face. A negative next ends the chain.
      long r = entry->first;
      for (long f = first; f < end && f < faces_.GetSize() && r >= 0; ++f) {
        ColTriangleCache_K::Record* rec = cache->GetTri(r);
        if (!rec) break;
        worldTri(faces_[f], *rec);
        r = rec->next;
      }
    }
    // Found and freshly filled entries are both read from here, starting again at the first
    // record.
    long r = entry->first;
    for (long f = first; f < end && f < faces_.GetSize() && r >= 0; ++f) {
      const ColTriangleCache_K::Record* rec = cache->GetTri(r);
      if (!rec) break;
      consider(faces_[f], *rec);
      r = rec->next;
    }
  });
}
