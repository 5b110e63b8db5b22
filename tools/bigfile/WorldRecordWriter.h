#pragma once
// Writes a world record: the big-endian bytes that a World_K reads from a
// packed resource file (node list, root, the two grids, the level's lists of
// animations, camera zones, graphs, occluders and linked objects, the
// sub-world table, then the warp, game-object and background links).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/bigfile/GridRecordWriter.h"

// A ground-plane range: rectangle, 8 reserved bytes, outline and boxes.
struct SubWorldRangeRecord {
  float rect[4] = {0, 0, 0, 0};  // min x, min z, max x, max z
  uint8_t reserved[8] = {};
  std::vector<float> polygon;  // x, z pairs
  uint32_t boxCount = 0;       // 64-byte boxes, written as zeros
  // Written as the point count instead of polygon.size() / 2 when set.
  int64_t pointCountOverride = -1;
};

struct SubWorldRecord {
  uint32_t kind = 1;
  uint32_t reserved0 = 0xFFFFFFFF;
  uint32_t id = 0;
  uint32_t reserved1[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  SubWorldRangeRecord range;
  std::string name;  // written with its terminator
  std::vector<int32_t> related, linked, excludes;
};

struct WorldRecord {
  // Name ids of the linked resources, 0 for none.
  std::vector<uint32_t> nodes;
  uint32_t root = 0;
  GridRecord display, collision;
  std::vector<uint32_t> anims, cameraZones, graphs, occluders, third;
  std::vector<SubWorldRecord> subWorlds;
  uint32_t warp = 0, gameObj = 0, background[2] = {0, 0};
};

class WorldRecordWriter {
 public:
  static void WriteRange(const SubWorldRangeRecord& range, std::vector<uint8_t>& out);
  static void Write(const WorldRecord& record, std::vector<uint8_t>& out);
  static std::vector<uint8_t> Write(const WorldRecord& record);
};
