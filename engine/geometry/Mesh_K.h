#pragma once
// The static polygon object of the scene: the render data of one model piece
// (normals, texture coordinates, triangle strips with their materials) and
// its collision data (named spheres, boxes and cylinders, and a triangle
// soup of quantised vertices under a box tree). A mesh is shared by every
// node that shows it; each such node carries a MeshData_K with its own
// shadow volume. Pieces of a skinned character (object flag 0x2) are drawn
// by their skin, and their strips name animated materials.
//
// The mesh itself draws nothing: its Draw only fades the draw's alpha by
// distance; the renderer's platform class draws it.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/AABBCol_K.h"
#include "engine/geometry/ColPrimitives_K.h"
#include "engine/geometry/Points_K.h"
#include "engine/geometry/Vec3f_S16_K.h"

struct FadeView_K;

// One 8-byte per-vertex record of a strip, held as stored.
struct Vtx_K {
  uint8_t bytes[8];
};

struct Strip_K {
  DynArray_K<int16_t, 32, 0, 0, 4> indices;
  // For a piece of a skinned object, the animation manager's id of the
  // strip's material once loaded; otherwise as stored.
  uint32_t material = 0;
  uint32_t second = 0;
};

struct StripExt_K {
  DynArray_K<Vtx_K, 32, 0, 0, 4> vertices;
};

class Mesh_K : public Points_K {
 public:
  // Owned by the kind; set by the constructor.
  static constexpr uint32_t OF_MESH = 0x300000;

  using StripArray_K = DynArray_K<Strip_K, 8, 1, 1, 4>;
  using StripExtArray_K = DynArray_K<StripExt_K, 8, 1, 1, 4>;
  using MaterialArray_K = ColMaterialArray_K;
  using ColVertexArray_K = DynArray_K<Vec3f_S16_K, 32, 0, 0, 4>;

  static BaseObject_K* NewObject();

  Mesh_K();
  ~Mesh_K() override;
  // A mesh that does not hold together (a count beyond the record, a strip,
  // face or tree index outside its array, a tree that shares or loops its
  // nodes) is reported and left empty.
  void Load(void** cursor) override;
  // Materials named among the mesh's own links.
  void EndLoadLinks() override;
  void EndLoad() override;
  // A skinned piece's strips take the animation manager's material ids.
  void AfterEndLoad() override;
  bool MarkHandles() override;
  // Empties every array; the distances and the shadow size stay.
  void Clean() override;
  // Sets the draw's alpha from the distance fade.
  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  long GetNbNormals() override;

  // Collision against the mesh's cylinders, boxes, spheres and triangles
  // (families 0x20, 0x40 and 0x80 of the wanted mask's high word; the
  // triangles answer whenever one of them is asked). A hidden node or a
  // skinned piece answers no line, moving-sphere or sphere query, but still
  // lists its primitives for the physics.
  long GetCollisionLines(Node_K* node, ObjectDatas_K* datas, const Segment_K& segment, ColLineResult_K& result,
                         uint64_t wanted, uint64_t excluded) override;
  long GetCollisionMovingSphere(Node_K* node, ObjectDatas_K* datas, const Capsule_K& capsule,
                                ColLineResult_K& result, uint64_t wanted, uint64_t excluded) override;
  long GetCollisionSphere(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere,
                          ColSphereResultArray_K& results, uint64_t wanted, uint64_t excluded) override;
  long GetCollisionBoxes(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, BoxFlagArray_K& out,
                         uint64_t wanted, uint64_t excluded) override;
  long GetCollisionSpheres(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, SphereFlagArray_K& out,
                           uint64_t wanted, uint64_t excluded) override;
  // Only in triangle contact mode 1.
  long GetCollisionTriangles(Node_K* node, ObjectDatas_K* datas, const Sphere_K& sphere, TriangleFlagArray_K& out,
                             uint64_t wanted, uint64_t excluded) override;

  // The distance fade that meshes, levels of detail and rotating shapes
  // share: the draw's alpha for near distance N, far distance F, fade
  // distance D and data alpha A at the view v.
  static float Fade(float nearDist, float farDist, float fadeDist, float alpha, const FadeView_K& v);
  // Writes the fade into the draw, unless nothing fades (D, F and N all 0
  // and A at least 1), which keeps the alpha the world's draw set.
  static void DrawFade(DrawInfo_K& info, const ObjectDatas_K* datas, float nearDist, float farDist, float fadeDist);

  const DynArray_K<Vec3f, 32, 0, 0, 32>& GetNormals() const { return normals_; }
  const DynArray_K<Vec2f, 32, 0, 0, 32>& GetUVs() const { return uvs_; }
  StripArray_K& GetStrips() { return strips_; }
  const StripArray_K& GetStrips() const { return strips_; }
  const StripExtArray_K& GetStripExts() const { return stripExts_; }
  MaterialArray_K& GetMaterials() { return materials_; }
  const MaterialArray_K& GetMaterials() const { return materials_; }
  SphereColArray_K& GetSpheres() { return spheres_; }
  const SphereColArray_K& GetSpheres() const { return spheres_; }
  BoxColArray_K& GetBoxes() { return boxes_; }
  const BoxColArray_K& GetBoxes() const { return boxes_; }
  CylindreColArray_K& GetCylinders() { return cylinders_; }
  const CylindreColArray_K& GetCylinders() const { return cylinders_; }
  AABBCol_K& GetTree() { return tree_; }
  const AABBCol_K& GetTree() const { return tree_; }
  ColVertexArray_K& GetColVertices() { return colVertices_; }
  const ColVertexArray_K& GetColVertices() const { return colVertices_; }
  float GetNearDist() const { return nearDist_; }
  float GetFarDist() const { return farDist_; }
  void SetDistances(float nearDist, float farDist) {
    nearDist_ = nearDist;
    farDist_ = farDist;
  }
  int32_t GetShadowSize() const { return shadowSize_; }
  // The collision flag word of a face: its material's.
  uint32_t GetFaceCollisionFlag(const FaceCol_K& face) const;

 private:
  // Whether the local sphere reaches the mesh's bounding sphere (touching
  // does not).
  bool TouchesBSphere(const Sphere_K& local) const;
  bool SkipsQuery(const ObjectDatas_K* datas) const;
  bool LoadMesh(BoundedCursor_K& in, const char*& why);
  const char* CheckIndices() const;
  void Empty();

  DynArray_K<Vec3f, 32, 0, 0, 32> normals_;
  DynArray_K<Vec2f, 32, 0, 0, 32> uvs_;
  StripArray_K strips_;
  StripExtArray_K stripExts_;
  MaterialArray_K materials_;
  SphereColArray_K spheres_;
  BoxColArray_K boxes_;
  CylindreColArray_K cylinders_;
  AABBCol_K tree_;
  ColVertexArray_K colVertices_;
  float nearDist_ = 0.0f;
  float farDist_ = 0.0f;
  int32_t shadowSize_ = 0;
  uint32_t unread_[3] = {0, 0, 0};
};
