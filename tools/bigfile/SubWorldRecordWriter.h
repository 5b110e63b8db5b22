#pragma once
// Writes sub-world records: the five raw words, the leaves (parent and root
// links, node list, spare word, range) and the animation links of a streamed
// piece of a level. Ranges are written as the world's sub-world table writes
// them.
#include <cstdint>
#include <vector>

#include "tools/bigfile/WorldRecordWriter.h"

struct SubWorldLeafRecord {
  // Name ids, 0 for none.
  uint32_t parent = 0, root = 0;
  std::vector<uint32_t> nodes;
  uint32_t word = 0;
  SubWorldRangeRecord range;
};

struct SubWorldFileRecord {
  uint32_t raw[5] = {0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  std::vector<SubWorldLeafRecord> leaves;
  std::vector<uint32_t> anims;
  // Written as the leaf count instead of leaves.size() when set.
  int64_t leafCountOverride = -1;
};

class SubWorldRecordWriter {
 public:
  static void Write(const SubWorldFileRecord& record, std::vector<uint8_t>& out);
  static std::vector<uint8_t> Write(const SubWorldFileRecord& record);
};
