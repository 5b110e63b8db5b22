#pragma once
// Writes the vertex-set part that every kind built on a vertex set starts its
// data with: the vertices, the 16-byte TBVtx records and the morph data.
#include <array>
#include <cstdint>
#include <vector>

struct PointsMorphTarget {
  uint32_t name = 0;  // name id
  uint32_t values = 0;  // 16-byte values, written as zeros
};

struct PointsRecord {
  std::vector<std::array<float, 3>> vertices;
  uint32_t tbvtx = 0;       // 16-byte records, written as zeros
  uint32_t morphBase = 0;   // 16-byte base values, written as zeros
  std::vector<PointsMorphTarget> targets;
  // Written as the vertex count instead of vertices.size() when set, to make bad records.
  int64_t vertexCountOverride = -1;
};

// Appends the record to out.
void WritePointsRecord(const PointsRecord& record, std::vector<uint8_t>& out);
