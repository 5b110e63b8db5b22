#pragma once
// Writes skin records: the data of a Skin_K (after its object header in the
// link stream): the vertex sets it deforms, its reserved 8-byte records, the
// weights of each bone on each vertex set, and optionally its animation and
// sound class tables.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/bigfile/ObjectRecordWriter.h"

struct SkinWeightRecord {
  int32_t index = 0;  // vertex or normal within the vertex set
  float weight = 1.0f;
};

struct SkinBlendRecord {
  int16_t vertexSet = 0;
  std::vector<SkinWeightRecord> vertices;
  std::vector<SkinWeightRecord> normals;
};

struct SkinBoneRecord {
  uint32_t name = 0;  // the bone's name id
  std::vector<SkinBlendRecord> blends;
};

struct SkinRecord {
  std::vector<uint32_t> vertexSets;  // name ids
  std::vector<std::array<uint8_t, 8>> reserved;
  std::vector<SkinBoneRecord> bones;
  // Written when set: (id, resource name id) pairs of each table.
  bool withTables = false;
  std::vector<std::pair<uint32_t, uint32_t>> anims;
  std::vector<std::pair<uint32_t, uint32_t>> sounds;
  // Written instead of the true counts when set, to make bad records.
  int64_t boneCountOverride = -1;
};

std::vector<uint8_t> WriteSkinRecord(const SkinRecord& record);
// A skin's object header: type 3, object flag 0x100000 on, and the template
// data (the skeleton each node clones).
ObjectHeaderRecord SkinHeader(uint32_t name, uint32_t skeleton, const float sphere[4]);
