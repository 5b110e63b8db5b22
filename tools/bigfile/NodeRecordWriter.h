#pragma once
// Writes node records: the 386 big-endian bytes that a node reads from a
// packed resource file. The record holds a field image of the node as the
// console laid it out in memory; its spare words are written as that image
// carried them and can be set apart to check that readers ignore them.
#include <cstdint>
#include <vector>

struct NodeRecord {
  // Name ids of the linked resources, 0 for none.
  uint32_t parent = 0, headSon = 0, prevBrother = 0, nextBrother = 0;
  uint32_t object = 0, userDefine = 0, further[2] = {0, 0};

  float invWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float rotInWorld[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float invRotInWorld[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float worldRotation[4] = {0, 0, 0, 1};
  float translation[3] = {0, 0, 0};
  uint32_t flags = 0x4000000;
  float rotation[4] = {0, 0, 0, 1};
  float scale = 1.0f, worldScale = 1.0f, invWorldScale = 1.0f;
  uint32_t gridMark = 0;
  float color[4] = {1, 1, 1, 1};
  float sphere[4] = {0, 0, 0, -1};
  int16_t displayRect[4] = {-1, -1, -1, -1};
  int16_t collisionRect[4] = {-1, -1, -1, -1};
  float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int32_t collisionRef = -1, displayRef = -1;
  int16_t worldId = -1;
  float reserved[2] = {0, 0};

  // The image's copies of the world id and of the writer's matrix slot.
  int16_t imageWorldId = -1;
  uint16_t imageSlot = 0;
};

class NodeRecordWriter {
 public:
  static constexpr std::size_t kSize = 386;
  // Appends the record to out.
  static void Write(const NodeRecord& record, std::vector<uint8_t>& out);
  static std::vector<uint8_t> Write(const NodeRecord& record);
};
