#pragma once
// Writes patch-surface records (the data of a Surface_K after its object
// header) and their voxel index, and builds the usual content for them: a
// grid of patches over a height field with shared Bezier edges, collision and
// cling edges with their bounding spheres, the bounding-circle tree over the
// collision edges, and an axis-aligned voxel index over the patches.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/PointsRecordWriter.h"

struct SurfaceEdgeColRecord {
  float sphere[4] = {0, 0, 0, 0};  // centre, radius
  uint32_t flags = 0;
  uint32_t edge = 0;
};

struct SurfaceTreeRecord {
  enum : uint32_t { FIRST_IS_EDGE = 0x1, SECOND_IS_EDGE = 0x2, NO_FIRST = 0x4, NO_SECOND = 0x8 };
  float circle[4] = {0, 0, 0, 0};  // centre, radius (x and z are read)
  uint32_t flags = 0;
  int16_t child[2] = {0, 0};
};

struct SurfaceEdgeRecord {
  uint16_t start = 0, end = 0, ctrlStart = 0, ctrlEnd = 0;
};

struct SurfacePatchRecord {
  uint16_t flags = 0;
  uint16_t visList = 0;
  uint16_t edges[4] = {0, 0, 0, 0};
  float sphere[4] = {0, 0, 0, 0};
  // Apex, start (10001: no cone), axis, cosine.
  float cullCone[8] = {0, 0, 0, 10001, 0, 0, 0, 0};
  // Rows: axis i with the centre's i-th coordinate; then half sizes and the radius.
  float box[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  uint16_t colors[4] = {0, 0, 0, 0};
  uint16_t normals[4] = {0, 0, 0, 0};
  uint16_t uv1[4] = {0, 0, 0, 0};
  uint16_t uv2[4] = {0, 0, 0, 0};
  uint16_t colSlot = 0xFFFF;
  uint32_t materialAnim = 0;  // name id
};

struct SeadIndexRecord {
  std::vector<std::array<int16_t, 2>> voxels;  // first, count
  std::vector<int16_t> patches;
  float rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float half[4] = {0, 0, 0, 0};
  float limit[4] = {0, 0, 0, 0};
  float centre[4] = {0, 0, 0, 1};
  float perUnit[4] = {0, 0, 0, 0};
  int32_t yStride = 0, xCount = 0, yCount = 0, zCount = 0;
  uint32_t patchTotal = 0;
};

struct SurfaceRecord {
  PointsRecord points;
  std::vector<SurfaceEdgeColRecord> edgeCols;
  std::vector<SurfaceEdgeColRecord> clingEdges;
  std::vector<SurfacePatchRecord> patches;
  std::vector<SurfaceEdgeRecord> edges;
  std::vector<std::array<float, 3>> normals;
  std::vector<std::array<float, 3>> colors;
  std::vector<std::array<float, 2>> uvs;
  std::vector<uint16_t> visWords;
  std::vector<SurfaceTreeRecord> tree;
  bool hasIndex = false;
  SeadIndexRecord index;
  // Written as the patch count instead of patches.size() when set, to make bad records.
  int64_t patchCountOverride = -1;
};

std::vector<uint8_t> WriteSurfaceRecord(const SurfaceRecord& record);
void WriteSeadIndexRecord(const SeadIndexRecord& record, std::vector<uint8_t>& out);
// The object header of a surface named `name`: type 1, the surface's flag,
// a bounding sphere and an axis-aligned box holding every vertex.
ObjectHeaderRecord SurfaceHeader(const SurfaceRecord& record, uint32_t name);

// A grid of nx x nz square patches of side `cell` from (x0, z0), the patch
// (px, pz) covering x in [x0 + px cell, x0 + (px + 1) cell] and likewise in z.
// Each patch's rows run along x and its columns along z: its corners 0 to 3
// lie at (x, z), (x, z + cell), (x + cell, z + cell), (x + cell, z), and its
// collision faces look down (-y). With facesUp the patches are walked the
// other way round, rows along z and columns along x, corners (x, z),
// (x + cell, z), (x + cell, z + cell), (x, z + cell), and their faces look up,
// as ground's must. The Bezier control lattice has three steps per cell and
// takes its heights from `height` (flat without one); neighbours share their
// edges.
struct PatchGridSpec {
  int nx = 1, nz = 1;
  float x0 = 0, z0 = 0, cell = 3;
  bool facesUp = false;
  std::function<float(float x, float z)> height;
  // The name id of each patch's material animation (0 without one).
  std::function<uint32_t(int px, int pz)> material;
};
SurfaceRecord MakePatchGrid(const PatchGridSpec& spec);
// The grid's edge running along z at corner column ix (0 to nx) beside patch
// row pz, and the one running along x at corner row iz (0 to nz) beside patch
// column px.
uint32_t GridEdgeAlongZ(const PatchGridSpec& spec, int ix, int pz);
uint32_t GridEdgeAlongX(const PatchGridSpec& spec, int iz, int px);

// A collision or cling edge on curve `edge`, with a sphere holding its points.
SurfaceEdgeColRecord MakeEdgeCol(const SurfaceRecord& record, uint32_t edge, uint32_t flags = 0);
// The bounding-circle tree over the record's collision edges (node 0 the root).
void BuildEdgeTree(SurfaceRecord& record);
// An axis-aligned voxel index of nx x ny x nz voxels over the patches' boxes.
void BuildSeadIndex(SurfaceRecord& record, int nx, int ny, int nz);
