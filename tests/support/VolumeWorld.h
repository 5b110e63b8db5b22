#pragma once
// Test support for collision volumes: a big file holding a world ("VW") of
// 200 x 200 units in 8 x 8 cells around the origin, whose root's sons are
// the given volume nodes (referenced in the collision grid by their bounding
// sphere) and plain nodes, and any extra records the test adds.
#include <string>
#include <vector>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CollisionVolRecordWriter.h"

struct PlacedVolume {
  std::string name;
  float x = 0, y = 0, z = 0;
  CollisionVolRecord record;
  uint32_t nodeFlags = 0x4000000;
  float scale = 1.0f;
};

struct PlainNode {
  std::string name;
  float x = 0, y = 0, z = 0;
};

inline constexpr const char* kVolumeWorld = "VW";

// Adds the nodes, their volumes and the world to w.
// The world takes the given name, its root that name with "_ROOT".
void AddVolumeWorld(BigFileWriter& w, const std::vector<PlacedVolume>& volumes,
                    const std::vector<PlainNode>& plain = {}, const std::string& worldName = kVolumeWorld);
