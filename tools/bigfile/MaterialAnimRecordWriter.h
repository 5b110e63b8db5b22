#pragma once
// Writes material-animation records: the flag byte, the duration, the twelve
// tracks in their keyframers' stream forms (texture, offset, scale, angle,
// colour, second colour, alpha, parameters A and B, word A, render flags,
// word B), then the name id of the target material.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/bigfile/KeyframerWriter.h"

struct MaterialAnimRecord {
  uint8_t flags = 0;
  float duration = 0.0f;
  std::vector<KeyHdlRecord> texture;
  std::vector<KeyVec2fLinearRecord> offset, scale;
  std::vector<KeyFloatLinearCompRecord> angle;  // value x 4096
  std::vector<KeyVec3fLinearRecord> color, color2;
  std::vector<KeyFloatLinearCompRecord> alpha;  // value x 4096
  std::vector<KeyVec4fLinearRecord> paramsA, paramsB;
  std::vector<KeyFlagRecord> wordA, renderFlags, wordB;
  uint16_t trackFlags = 0;  // the flag word of the tracks that have one
  std::string target;       // the material's resource name; empty for none
  int64_t truncate = -1;    // stops the record after that many bytes
};

class MaterialAnimRecordWriter {
 public:
  static std::vector<uint8_t> Write(const MaterialAnimRecord& r);
  // The target's and the textures' names, for the record's link stream.
  static std::vector<std::string> Links(const MaterialAnimRecord& r, const std::vector<std::string>& textures = {});
};
