#pragma once
// Writes the records of lights, omni lights and height fogs (the data after
// the object part) and of their per-node data (after the base data part), all
// big-endian. truncate, when not negative, stops a record after that many
// bytes, to make short records.
#include <cstdint>
#include <vector>

struct LightRecord {
  float rotation[4] = {0, 0, 0, 1};
  float direction[3] = {0, 0, 1};
  float color[3] = {1, 1, 1};
  float intensity = 1;
  float ambient[3] = {0, 0, 0};
  float position[3] = {0, 0, 0};
  int64_t truncate = -1;
};

struct LightDataRecord {
  uint32_t baseFlags = 0;
  float baseColor[4] = {1, 1, 1, 1};
  float direction[3] = {0, 0, 1};
  float color[3] = {1, 1, 1};
  float position[3] = {0, 0, 0};
  uint32_t flags = 0x100000;
  float ambient[3] = {0, 0, 0};
  int64_t truncate = -1;
};

struct OmniRecord {
  float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float color[3] = {1, 1, 1};
  float intensity = 1;
  float effective[3] = {1, 1, 1};
  float start = 0;  // where the falloff begins
  float angle = 0;
  float kept[3] = {0, 0, 0};
  float end = 1;
  uint32_t materialAnim = 0;  // name id
  int64_t truncate = -1;
};

struct HFogRecord {
  float fogMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float rotation[4] = {0, 0, 0, 1};
  float color[3] = {1, 1, 1};
  float translation[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  uint8_t active = 1;
  int64_t truncate = -1;
};

struct HFogDataRecord {
  uint32_t baseFlags = 0;
  float baseColor[4] = {1, 1, 1, 1};
  float fogMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float color[3] = {1, 1, 1};
  uint8_t active = 1;
  int64_t truncate = -1;
};

class LightRecordWriter {
 public:
  static std::vector<uint8_t> Light(const LightRecord& r);
  static std::vector<uint8_t> LightData(const LightDataRecord& r);
  static std::vector<uint8_t> Omni(const OmniRecord& r);
  static std::vector<uint8_t> HFog(const HFogRecord& r);
  static std::vector<uint8_t> HFogData(const HFogDataRecord& r);
};
