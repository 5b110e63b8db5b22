#pragma once
// The volume from which the shadow a mesh casts is drawn: its corners, its
// faces with their normals and its edges with the two faces that share each.
// Every node that shows a mesh carries one in its data; the renderer extrudes
// it along the direction GetExtrusionDir works out from the omni lights that
// light the object. Faces name their corners, and edges their faces and end
// points, by index into the volume's own arrays, so a copy never points into
// its source.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"

class DrawInfo_K;
struct BoundedCursor_K;
struct LocalOmni_K;

struct FaceVolume_K {
  uint32_t points[3] = {0, 0, 0};
  uint32_t word = 0;
  Vec3f normal{0, 0, 0};
  // Which way the face turns from the light; the renderer writes it.
  float facing = 0.0f;
};

struct EdgeVolume_K {
  uint32_t faces[2] = {0, 0};
  uint32_t points[2] = {0, 0};
};

class MeshVolume_K {
 public:
  using PointArray_K = DynArray_K<Vec4f, 32, 0, 0, 32>;
  using FaceArray_K = DynArray_K<FaceVolume_K, 32, 1, 1, 4>;
  using EdgeArray_K = DynArray_K<EdgeVolume_K, 32, 1, 1, 4>;
  // Stored bytes of one point, face and edge.
  static constexpr unsigned long kPointSize = 16;
  static constexpr unsigned long kFaceSize = 32;
  static constexpr unsigned long kEdgeSize = 16;

  // Points, extra points, faces, edges, each array resized to its count.
  // False, with why set and the volume empty, when a count passes what the
  // record holds or an index lies outside its array.
  bool Load(BoundedCursor_K& in, const char*& why);
  // A copy of the source's arrays; the faces' words are not copied and
  // their facings start at 0.
  void Clone(const MeshVolume_K& source);
  void Flush();

  // The direction to extrude along, in the drawn object's local space: the
  // directions from each chosen omni light to the object's origin weighted
  // by the light's attenuation there, normalised, with w 0; when they give
  // nothing (no light, zero weights, lights that cancel) the local down
  // direction with w 1. The caller negates it.
  Vec4f GetExtrusionDir(DrawInfo_K& info) const;
  static Vec4f GetExtrusionDir(const LocalOmni_K* omnis, long count, const Vec3f& localDown);

  const PointArray_K& GetPoints() const { return points_; }
  const PointArray_K& GetExtraPoints() const { return extra_; }
  // The extra points are not drawn; a renderer that needs only the rest frees them.
  void FlushExtraPoints() { extra_.Flush(); }
  FaceArray_K& GetFaces() { return faces_; }
  const FaceArray_K& GetFaces() const { return faces_; }
  const EdgeArray_K& GetEdges() const { return edges_; }

 private:
  PointArray_K points_;
  FaceArray_K faces_;
  EdgeArray_K edges_;
  PointArray_K extra_;
};
