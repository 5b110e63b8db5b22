#pragma once
// Writes lens-flare records: the data of a Flare_K (after its object header:
// the enabled byte, the element count, then per element its 56-byte header
// of colour factors, size, position and corner texture coordinates and the
// name id of its material animation) and its object header.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/bigfile/ObjectRecordWriter.h"

struct FlareElementRecord {
  float color[4] = {1, 1, 1, 1};
  float size = 1.0f;
  float position = 0.5f;
  std::array<std::array<float, 2>, 4> uvs = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
  uint32_t materialAnim = 0;  // name id
};

struct FlareRecord {
  uint8_t enabled = 1;
  std::vector<FlareElementRecord> elements;
  // Written as the element count instead of elements.size() when set, to make bad records.
  int64_t countOverride = -1;
};

std::vector<uint8_t> WriteFlareRecord(const FlareRecord& record);
// The object header of a flare: type 19, the object's flags and its
// material animations as links.
ObjectHeaderRecord FlareHeader(const FlareRecord& record, uint32_t name, uint32_t flags = 0xFFE30 | 0x4C,
                               uint32_t templateData = 0);
