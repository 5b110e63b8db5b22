#pragma once
// Writes tree records: the data of a Tree_K after its object header: its
// material-animation links, one word, a block of five words and its
// 796-byte branch images.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/bigfile/ObjectRecordWriter.h"

struct TreeRecord {
  std::vector<uint32_t> materials;  // name ids of material animations
  uint32_t word = 0;
  uint32_t block[5] = {0, 0, 0, 0, 0};
  std::vector<std::array<uint8_t, 796>> branches;
  // Written as the branch count instead of branches.size() when set, to make bad records.
  int64_t branchCountOverride = -1;
};

std::vector<uint8_t> WriteTreeRecord(const TreeRecord& record);
// The object header of a tree: its type and the object's flags, its
// materials as links, a sphere of the given radius at the origin.
ObjectHeaderRecord TreeHeader(const TreeRecord& record, uint32_t name, float radius);
