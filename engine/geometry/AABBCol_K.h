#pragma once
// The triangle tree of a mesh: its collision faces, each three corners in
// the mesh's collision vertices and a material whose collision flag word is
// the face's flags, under a tree of axis-aligned boxes whose leaves name runs
// of faces. Node 0 is the root; the tree links name nodes by index.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/geometry/Vec3f_S16_K.h"

struct BoundedCursor_K;
struct TriangleFlag_K;
class Node_K;

struct FaceCol_K {
  uint16_t corners[3] = {0, 0, 0};
  uint16_t material = 0;
};

struct AABBNode_K {
  Vec3f min{0, 0, 0};
  // An inner node: the index of its second child; a leaf: 0.
  uint32_t child = 0;
  Vec3f max{0, 0, 0};
  // An inner node: the index of its first child, which the walks visit
  // first; a leaf: its first face in the high half, its face count in the low.
  uint32_t leaf = 0;

  // Zero for a leaf.
  uint32_t IsLeaf() const { return child; }
  uint32_t GetFirstChild() const { return leaf; }
  uint32_t GetSecondChild() const { return child; }
  uint16_t GetFirstFaceId() const { return static_cast<uint16_t>(leaf >> 16); }
  uint16_t GetFaceNb() const { return static_cast<uint16_t>(leaf & 0xFFFF); }

  // The sphere reaches the box (touching counts).
  bool Vs(const Sphere_K& sphere) const;
  // Each axis on its own, the intervals not intersected: conservative.
  bool Vs(const Segment_K& seg) const;
  // The segment test on the box grown by the radius times 1.41422.
  bool Vs(const Capsule_K& cap) const;
};
static_assert(sizeof(AABBNode_K) == 32, "a tree node keeps the stored 32-byte shape");

// The mesh's materials, whose collision flag words are the faces' flags.
using ColMaterialArray_K = DynArray_K<BaseObject_KHdl, 32, 1, 1, 4>;
using ColTriangleArray_K = DynArray_K<TriangleFlag_K, 8, 0, 0, 4>;

class AABBCol_K {
 public:
  using FaceArray_K = DynArray_K<FaceCol_K, 32, 1, 1, 4>;
  using NodeArray_K = DynArray_K<AABBNode_K, 32, 1, 1, 4>;
  // The walks keep their pending nodes on a stack of this many entries.
  static constexpr long kStackSize = 32;
  static constexpr unsigned long kFaceSize = 8;
  static constexpr unsigned long kNodeSize = 32;

  // The face count and faces, then the node count and nodes, with the
  // stored 1-based child indices turned into node indices. False, with why
  // set, when a count passes the record or a child index is out of range.
  bool Load(BoundedCursor_K& in, const char*& why);
  // Why the tree does not fit the mesh, or null: a face naming a corner or a
  // material beyond the mesh's, a leaf's faces beyond the face array, a node
  // reached twice from the root (shared or in a cycle), or a walk that would
  // hold more than kStackSize pending nodes.
  const char* Check(long nbVertices, long nbMaterials) const;
  void Flush();

  // The walks, each a no-op for an empty tree or vertex array. Faces take
  // part when their material's collision flags pass the masks. The segment
  // and capsule walks run one-sided triangle tests through the report
  // (kind 0 and the material's flags on a hit) and say whether any hit.
  bool Intersect(const Segment_K& seg, const Vec3f_S16_K* vertices, long nbVertices, CollisionReport_K& report,
                 const ColMaterialArray_K& materials, uint64_t wanted, uint64_t excluded) const;
  bool Intersect(const Capsule_K& cap, const Vec3f_S16_K* vertices, long nbVertices, CollisionReport_K& report,
                 const ColMaterialArray_K& materials, uint64_t wanted, uint64_t excluded) const;
  // Adds a contact per touching face (the contact's index is the face's).
  void Intersects(const Sphere_K& sphere, const Vec3f_S16_K* vertices, long nbVertices,
                  ColSphereResultArray_K& contacts, const ColMaterialArray_K& materials, uint64_t wanted,
                  uint64_t excluded) const;
  // Appends the world triangles of the faces that the world sphere
  // penetrates, walking the tree with the local sphere. The world triangles
  // of a leaf come from the program's triangle cache, keyed by the node's
  // handle word and the leaf; without a cache they are made on the spot.
  void Intersects(Node_K* node, const Sphere_K& local, const Sphere_K& world, const Vec3f_S16_K* vertices,
                  long nbVertices, ColTriangleArray_K& out, const ColMaterialArray_K& materials, uint64_t wanted,
                  uint64_t excluded) const;

  FaceArray_K& GetFaces() { return faces_; }
  const FaceArray_K& GetFaces() const { return faces_; }
  NodeArray_K& GetNodes() { return nodes_; }
  const NodeArray_K& GetNodes() const { return nodes_; }

 private:
  FaceArray_K faces_;
  NodeArray_K nodes_;
};
