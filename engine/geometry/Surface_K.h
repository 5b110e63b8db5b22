#pragma once
// Smooth geometry made of curved four-sided patches, for hills and water. The
// border of each patch is four cubic Bezier edges that neighbouring patches
// share, and the patch's interior follows from its border; the vertices and
// control points are the vertex set's. Beside the patches a surface carries,
// as the content tools computed them: per-corner normals, colours and two UV
// sets for drawing; per patch a material animation whose target material
// gives the patch's collision flags; collision edges (curves that block
// movement like walls) with a tree of bounding circles over them; cling edges
// that movers hang from; and optionally a voxel index of its patches.
//
// Collision tessellates patches on demand into the program's patch collision
// cache and tests the query shape against each patch near it; the collision
// edges stand as walls, unbounded upwards, on their curves cut into straight
// pieces. The physics lists world triangles cut from the patches, kept in the
// program's triangle cache. Movers find cling edges and walk along them. The
// renderer's platform class draws the patches.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/Points_K.h"

class SeadIndex_K;
class Material_K;
struct BoundedCursor_K;
struct SurfaceNodeFrame_K;

// One Bezier border curve: start, end, the control next to the start and the
// control next to the end, as indices into the vertex set.
struct Edge {
  uint16_t start;
  uint16_t end;
  uint16_t ctrlStart;
  uint16_t ctrlEnd;
};

// A collision or cling edge: the curve's bounding sphere in the surface's
// frame, its flags (bit 0 chooses a cling edge's side) and its curve.
struct EdgeCol {
  Sphere_K sphere;
  uint32_t flags;
  uint32_t edge;
};

// A node of the bounding-circle tree over the collision edges (x and z only).
struct SurfaceTreeEle {
  enum : uint32_t {
    FIRST_IS_EDGE = 0x1,
    SECOND_IS_EDGE = 0x2,
    NO_FIRST = 0x4,
    NO_SECOND = 0x8,
  };
  Sphere_K circle;
  uint32_t flags;
  int16_t child[2];
};

struct Patch {
  enum : uint16_t {
    TRIANGLE = 0x1,
    // Edge k is walked from its end to its start when bit REVERSED << k is set.
    REVERSED = 0x2,
  };
  uint16_t flags;
  // Position of the patch's visibility list; 0: none.
  uint16_t visList;
  uint16_t edges[4];
  // The target material of the material animation; null when it has none.
  Material_K* material;
  Sphere_K sphere;
  // The back-face cone: its apex and start, then the 16 bytes after them
  // (axis and cosine), which the record keeps beside it.
  CullCone_K cullCone;
  Box_K box;
  uint16_t colors[4];
  uint16_t normals[4];
  uint16_t uv1[4];
  uint16_t uv2[4];
  // The patch collision cache's slot holding the patch, 0xFFFF when none.
  uint16_t colSlot;
  // The material animation (a name id until linked).
  BaseObject_KHdl materialAnim;

  bool IsReversed(int k) const { return (flags & (REVERSED << k)) != 0; }
};

// The Bezier control net of one patch, P[row][column] with w = 1. Nothing is
// initialised on construction.
struct QuadCtrlPoint_K {
  Vec4f P[4][4];
};

class Surface_K : public Points_K {
 public:
  using PatchArray_K = DynArray_K<Patch, 32, 0, 0, 16>;
  // Owned by the kind (see the object flags); set by the constructor.
  static constexpr uint32_t OF_SURFACE = 0x200000;
  // Cleared by Clean.
  static constexpr uint32_t OF_SURFACE_STATE = 0x800000;
  // Stored bytes of one patch, before its material-animation link.
  static constexpr unsigned long kPatchRecordSize = 172;

  static BaseObject_K* NewObject();

  Surface_K();
  ~Surface_K() override;

  // A surface that does not hold together (a count beyond the record, an
  // index outside its array, a cycle in the edge tree, a bad voxel index) is
  // reported and left empty.
  void Load(void** cursor) override;
  void EndLoad() override;
  void AfterEndLoad() override;
  void Clean() override;
  bool MarkHandles() override;
  long GetNbNormals() override;

  // The control net of a patch.
  void GetQuadPatchCtrlPoint(const Patch& patch, QuadCtrlPoint_K& net) const;
  // Entry i of the UVs and of the colours; null outside the array.
  Vec2f* GetUV(long i);
  Vec3f* GetColor(long i);
  // Writes at most room corner points of the whole surface (the vertices
  // that are a corner of exactly one patch), in vertex order; returns how
  // many it wrote.
  long GetCorner(Vec3f* out, long room) const;
  // The local-space velocity of the patch's scrolling texture, per unit of
  // animation time: 1 when written; 0, out untouched, when the texture does
  // not scroll or the patch's UVs leave it undefined.
  long GetMapAnimVector(unsigned long patch, const Vec2f& uv, Vec3f& out) const;
  // The collision flag word of the patch's faces: 0 without a material.
  uint32_t GetPatchCollisionFlag(const Patch& patch) const;

  // The cache slot holding the patch's tessellation, filled first when the
  // patch has none; null without a cache or for a patch that does not exist.
  Vec4f* GetCollisionPtr(unsigned short patch);
  // Writes a slot for the patch at the cache's collision level of detail.
  void FillColCache(Vec4f* slot, const Patch& patch) const;
  // nv + 1 rows of nu + 1 points of the patch (x, y and z only), row r and
  // column c being the patch at (r / nv, c / nu).
  void GetQuickCollisionEdges(unsigned short patch, Vec4f* out, long nu, long nv) const;
  // The local point of the patch at surface coordinates, from its cache slot.
  Vec3f GetLocalCoordFromPatchIdAndUV(ObjectDatas_K* datas, unsigned long patch, Vec2f uv);

  // Collision queries, shapes and results in world space. The excluded
  // mask's high word leaves the faces out with 0x1 and answers nothing with
  // 0x1 and 0x2 together; collision edges answer only with 0x2 in the wanted
  // high word. Face contacts carry kind 0 and the patch material's flags,
  // edge contacts kind 0x2 and no flags of their own.
  long GetCollisionLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment, ColLineResult_K& result,
                         uint64_t wanted, uint64_t excluded) override;
  long GetCollisionSphere(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                          ColSphereResultArray_K& results, uint64_t wanted, uint64_t excluded) override;
  // The travel is stored and compared in world units.
  long GetCollisionMovingSphere(Node_K* node, ObjectDatas_K* datas, const Capsule_K& capsule,
                                ColLineResult_K& result, uint64_t wanted, uint64_t excluded) override;
  // A surface stops no capsule.
  long GetCollisionCapsule(Node_K* node, ObjectDatas_K* datas, const Capsule_K& capsule,
                           ColCapsuleResultArray_K& results, uint64_t wanted, uint64_t excluded) override;
  // The world triangles of the patches near the sphere that it reaches; the
  // wanted mask does not filter them, the excluded one does.
  long GetCollisionTriangles(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, TriangleFlagArray_K& out,
                             uint64_t wanted, uint64_t excluded) override;
  // One patch's: cut at its own resolution (its flags' column and row
  // counts) into the triangle cache under the node's handle word and the
  // patch number x 176, unless the cache still holds them.
  long GetCollisionTrianglesFromPatch(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                                      TriangleFlagArray_K& out, uint64_t wanted, uint64_t excluded,
                                      const Patch* patch, short number);

  // The crossing of the segment with a cling edge nearest to its origin,
  // when nearer than what the result holds: 1 when this surface stored it.
  long GetClingLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment, ClingLineResult_K& result) override;
  // Walks along cling edge k, in the frame m takes the surface to, measuring
  // by the chords of its pieces: the parameter at a length from the edge's
  // start (1 and the end beyond its length), with the point there; and the
  // length from the start to a parameter, with the point there when asked.
  // 0 for an edge that does not exist.
  float GetEdgePosAndTFromLen(const Mat4x4& m, long k, float length, Vec3f& pos) const;
  float GetEdgeLengthAndPosFromT(const Mat4x4& m, long k, float t, Vec3f* pos) const;
  // Cling edge k; null when there is none.
  const EdgeCol* GetClingEdge(long k) const;

  const DynArray_K<EdgeCol, 32, 0, 0, 4>& GetEdgeCols() const { return edgeCols_; }
  const DynArray_K<EdgeCol, 32, 0, 0, 4>& GetClingEdges() const { return clingEdges_; }
  PatchArray_K& GetPatches() { return patches_; }
  const PatchArray_K& GetPatches() const { return patches_; }
  const DynArray_K<Edge, 32, 0, 0, 4>& GetEdges() const { return edges_; }
  const DynArray_K<Vec3f, 32, 0, 0, 4>& GetNormals() const { return normals_; }
  const DynArray_K<Vec3f, 32, 0, 0, 4>& GetColors() const { return colors_; }
  const DynArray_K<Vec2f, 32, 0, 0, 4>& GetUVs() const { return uvs_; }
  const DynArray_K<uint16_t, 32, 0, 0, 4>& GetVisLists() const { return visLists_; }
  const DynArray_K<SurfaceTreeEle, 32, 0, 0, 4>& GetTree() const { return tree_; }
  SeadIndex_K* GetIndex() const { return index_; }

 private:
  bool LoadSurface(BoundedCursor_K& in, const char*& why);
  // Why the loaded arrays do not hold together, or null.
  const char* CheckLinks() const;
  // Gives back every cache slot a patch of the surface holds.
  void ReleaseColSlots();
  void Empty();
  // Corner k of the patch: the walked start of its edge k.
  const Vec3f& Corner(const Patch& patch, int k) const;
  // The points that cut the curve into the queries' pieces, through m when given.
  long EdgePieces(const Edge& edge, const Mat4x4* m, Vec3f* out) const;
  // Calls visit(k) for each collision edge k whose circle, and its tree
  // nodes' circles, meets (by meets) the query shape, until visit says stop.
  template <class Meets, class Visit>
  void WalkEdgeTree(Meets meets, Visit visit) const;

  DynArray_K<EdgeCol, 32, 0, 0, 4> edgeCols_;
  DynArray_K<EdgeCol, 32, 0, 0, 4> clingEdges_;
  PatchArray_K patches_;
  DynArray_K<Edge, 32, 0, 0, 4> edges_;
  DynArray_K<Vec3f, 32, 0, 0, 4> normals_;
  DynArray_K<Vec3f, 32, 0, 0, 4> colors_;
  DynArray_K<Vec2f, 32, 0, 0, 4> uvs_;
  DynArray_K<uint16_t, 32, 0, 0, 4> visLists_;
  DynArray_K<SurfaceTreeEle, 32, 0, 0, 4> tree_;
  SeadIndex_K* index_ = nullptr;
};
