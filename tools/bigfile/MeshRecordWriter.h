#pragma once
// Writes mesh records: the data of a Mesh_K (after its object header in the
// link stream; the vertex set first, then the render data, the collision
// primitives, the triangle tree and the collision vertices) and of a
// MeshData_K (the 20-byte data record, then the shadow volume); and builds
// what meshes are made of: a box tree over the collision faces, a closed
// box's shadow volume, and the object header that bounds a mesh.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/PointsRecordWriter.h"

struct MeshStripRecord {
  std::vector<int16_t> indices;
  uint32_t material = 0;
  uint32_t second = 0;
  // Written in the second pass of a skinned piece: the material's name id.
  uint32_t materialName = 0;
};

struct MeshFaceRecord {
  uint16_t corners[3] = {0, 0, 0};
  uint16_t material = 0;
};

// A tree node as stored: 1-based child indices, both 0 for a leaf.
struct MeshNodeRecord {
  float min[3] = {0, 0, 0};
  uint16_t first = 0, second = 0;
  float max[3] = {0, 0, 0};
  uint16_t firstFace = 0, faceCount = 0;
};

// The console's part of a mesh, written after the rest: texture coordinates
// (two a vertex, units of 1/1024), normals (three a normal, units of 1/64),
// one display list per material group (its bytes, padded to 32) and each
// group's material index.
struct MeshGCRecord {
  bool present = false;
  std::vector<int16_t> uvs;
  std::vector<int8_t> normals;
  std::vector<std::vector<uint8_t>> lists;
  std::vector<int32_t> groupMaterials;
  // Written instead of the true counts when set, to make bad records.
  int64_t listCountOverride = -1;
};

struct MeshRecord {
  PointsRecord points;
  std::vector<std::array<float, 2>> uvs;
  std::vector<std::array<float, 3>> normals;
  std::vector<MeshStripRecord> strips;
  // A piece of a skinned object (object flag 0x2): the strips' material
  // names follow the strips.
  bool skinPiece = false;
  std::vector<uint32_t> stripExts;  // per extension its count of 8-byte records, written as zeros
  std::vector<uint32_t> materials;  // name ids
  float nearDist = 0.0f, farDist = 0.0f;
  int32_t shadowSize = 0;
  uint32_t unread[3] = {0, 0, 0};
  std::vector<LodSphereRecord> spheres;
  std::vector<LodBoxRecord> boxes;
  std::vector<LodCylindreRecord> cylinders;
  std::vector<MeshFaceRecord> faces;
  std::vector<MeshNodeRecord> nodes;
  std::vector<std::array<int16_t, 3>> colVertices;  // units of 1/1024
  // Written instead of the true counts when set, to make bad records.
  int64_t faceCountOverride = -1;
  int64_t colVertexCountOverride = -1;
  MeshGCRecord gc;
};

struct MeshVolumeFaceRecord {
  uint32_t points[3] = {0, 0, 0};
  uint32_t word = 0;
  float normal[3] = {0, 0, 0};
  float facing = 0.0f;
};

struct MeshVolumeEdgeRecord {
  uint32_t faces[2] = {0, 0};
  uint32_t points[2] = {0, 0};
};

struct MeshVolumeRecord {
  std::vector<std::array<float, 4>> points;
  std::vector<std::array<float, 4>> extra;
  std::vector<MeshVolumeFaceRecord> faces;
  std::vector<MeshVolumeEdgeRecord> edges;
};

struct MeshDataRecord {
  ObjectDatasRecord base;
  MeshVolumeRecord volume;
};

// Appends the record to out.
void WriteMeshRecord(const MeshRecord& record, std::vector<uint8_t>& out);
std::vector<uint8_t> WriteMeshRecord(const MeshRecord& record);
void WriteMeshVolume(const MeshVolumeRecord& volume, std::vector<uint8_t>& out);
std::vector<uint8_t> WriteMeshDataRecord(const MeshDataRecord& record);

// The collision vertex of a point, 1024 units per unit (rounded to nearest).
std::array<int16_t, 3> ColVertex(const std::array<float, 3>& p);
// Rebuilds the record's tree over its faces, splitting the faces' centres
// at the median of the longest axis until a leaf holds at most leafFaces
// faces; the faces are reordered as the leaves name them.
void BuildMeshTree(MeshRecord& record, std::size_t leafFaces);
// The shadow volume of a box of the given centre and half sizes: its 8
// corners, 12 outward triangles and 18 edges.
MeshVolumeRecord MakeBoxVolume(const float centre[3], const float half[3]);
// One group's display list over triangles given by corner: each corner
// indexes the same entry of every array. An unskinned mesh's lists are of
// vertex format 1 (position, normal and both texture sets), a skinned
// piece's of format 2 (position, normal, one texture set).
std::vector<uint8_t> MeshGroupList(const std::vector<std::array<uint16_t, 3>>& triangles, bool skinned);
// Fills the record's console part from its faces (one group per material,
// in the order of first use), normals and texture coordinates, which must
// run alongside the collision vertices. A skinned piece's groups carry
// their materials' name ids, an unskinned mesh's the material indices.
void BuildMeshGC(MeshRecord& record);
// A cube of the given half size around the origin: 24 collision vertices
// (four a face, so that each face has its own normal and texture corners),
// 12 faces, material i for the faces of side i / 2 when materials has more
// than one entry, and its console part.
MeshRecord MakeCubeMesh(float half, const std::vector<uint32_t>& materials);
// A mesh's object header: the mesh's type and flags (0x300000 more than an
// object's, 0x2 for a skinned piece), its materials as links, and the
// sphere and box that bound its vertices and collision vertices.
ObjectHeaderRecord MeshHeader(const MeshRecord& record, uint32_t name, uint32_t templateData = 0);
