#pragma once
// Writes level-of-detail records: the data of a Lod_K (after its object
// header in the link stream) and of a LodData_K (after the 20-byte data
// record), and "a LOD box": one level object with one collision box, the
// smallest collidable thing a level can hold.
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/bigfile/ObjectRecordWriter.h"

struct LodSphereRecord {
  float sphere[4] = {0, 0, 0, 1};
  uint32_t flags = 1;
  uint32_t name = 0;
};

struct LodBoxRecord {
  // Rows: axis i with the centre's i-th coordinate; then half sizes and a spare.
  float box[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0};
  uint32_t flags = 1;
  uint32_t name = 0;
};

struct LodCylindreRecord {
  float cyl[9] = {0, 0, 0, 1, 0, 1, 0, 0, 1};  // base, height, axis, spare, radius
  uint32_t flags = 1;
  uint32_t name = 0;
};

struct LodRecord {
  bool hasTree = false;
  int32_t treeBone = -1;
  float treeSphere[4] = {0, 0, 0, 1};
  uint32_t treeFlags = 0, treeName = 0;
  std::vector<LodSphereRecord> spheres;
  std::vector<LodBoxRecord> boxes;
  std::vector<LodCylindreRecord> cylinders;
  float nearFade = 0.0f, farCut = 0.0f, levelFactor = 1.0f;
  std::vector<uint32_t> levels;  // name ids of the level objects
  uint32_t further = 0;
  // Written only for a skinned object (object flag 0x100000): (id, resource name id).
  bool withAnimTable = false;
  std::vector<std::pair<uint32_t, uint32_t>> anims;
  std::vector<std::pair<uint32_t, uint32_t>> sounds;
  uint32_t resourceLink = 0;
  // Written instead of the true counts when set, to make bad records.
  int64_t levelCountOverride = -1;
  int64_t boxCountOverride = -1;
};

struct LodDataReceiverRecord {
  uint32_t links[3] = {0, 0, 0};
  std::vector<int32_t> indices;
};

struct LodDataRecord {
  ObjectDatasRecord base;
  std::vector<uint32_t> levels;  // name ids of the level data
  uint32_t further = 0;
  bool withActor = false;
  float shadow[16] = {};
  uint32_t lightFlags = 0x100000;
  float light[13] = {0, -1, 0, 0.5f, 0.5f, 0.5f, 1, 0.25f, 0.25f, 0.25f, 1, 0, 0};
  uint32_t lightLink = 0;
  std::vector<LodDataReceiverRecord> receivers;
  int64_t levelCountOverride = -1;
  int64_t receiverCountOverride = -1;
};

// Appends the record to out.
void WriteLodRecord(const LodRecord& record, std::vector<uint8_t>& out);
std::vector<uint8_t> WriteLodRecord(const LodRecord& record);
std::vector<uint8_t> WriteLodDataRecord(const LodDataRecord& record);

// The two sections of a level-of-detail resource.
struct LodResource {
  std::vector<uint8_t> links;  // object header
  std::vector<uint8_t> data;
};

// A LOD box named `name`: level object `level` (0 for none), one box of the
// given centre and half sizes with the given collision flags, and a
// bounding sphere holding it. Its template data is `datas` and its shadow
// object `further` (0 for none).
LodResource WriteLodBox(uint32_t name, uint32_t level, const float centre[3], const float half[3],
                        uint32_t flags = 1, uint32_t datas = 0, uint32_t further = 0);
