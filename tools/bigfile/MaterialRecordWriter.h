#pragma once
// Writes material records: the 145-byte big-endian record (colours, texture
// matrix, effect parameters, texture transform, the three flag words and the
// texture flags), then the name ids of the four bitmap links.
#include <cstdint>
#include <string>
#include <vector>

struct MaterialRecord {
  float color[3] = {0.5f, 0.5f, 0.5f};
  float alpha = 1.0f;
  float color2[3] = {0.5f, 0.5f, 0.5f};
  float spare = 0.0f;
  float tMatrix[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  float paramsA[4] = {0, 0, 0, 0};
  float paramsB[4] = {0, 0, 0, 0};
  float angle = 0.0f;
  float offset[2] = {0, 0};
  float scale[2] = {1, 1};
  uint32_t wordA = 7;
  uint32_t renderFlags = 0x800000;
  uint32_t wordB = 0;
  uint8_t texFlags = 0;
  // The bitmaps' resource names; empty for no link.
  std::string links[4];
  int64_t truncate = -1;  // stops the record after that many bytes
};

class MaterialRecordWriter {
 public:
  static constexpr std::size_t kRecordSize = 145;
  static std::vector<uint8_t> Write(const MaterialRecord& r);
  // The linked bitmaps' names, for the record's link stream.
  static std::vector<std::string> Links(const MaterialRecord& r);
};
