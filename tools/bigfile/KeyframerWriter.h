#pragma once
// Writes keyframers in their stream form: for the kinds with a flag word the
// u16 word, then a u32 key count and the key records, all big-endian.
// Compressed values are given as the stored integers (value x 4096, or
// quaternion components x 2000); padding is written as zeros.
#include <cstdint>
#include <vector>

struct KeyFloatRecord {  // KeyframerFloat_K
  float time = 0, value = 0, in = 0, out = 0;
};
struct KeyFloatCompRecord {  // KeyframerFloatComp_K
  float time = 0;
  int16_t value = 0, in = 0, out = 0;
};
struct KeyFloatLinearCompRecord {  // KeyframerFloatLinearComp_K
  float time = 0;
  int16_t value = 0;
};
struct KeyVec2fLinearRecord {  // KeyframerVec2fLinear_K
  float time = 0, x = 0, y = 0;
};
struct KeyVec2fLinearCompRecord {  // KeyframerVec2fLinearComp_K
  float time = 0;
  int16_t x = 0, y = 0;
};
struct KeyVec3fRecord {  // KeyframerVec3f_K, and the Euler angles of KeyframerBezierRot_K
  float time = 0;
  float value[3] = {0, 0, 0}, in[3] = {0, 0, 0}, out[3] = {0, 0, 0};
};
struct KeyVec3fCompRecord {  // KeyframerVec3fComp_K
  float time = 0;
  int16_t value[3] = {0, 0, 0}, in[3] = {0, 0, 0}, out[3] = {0, 0, 0};
};
struct KeyVec3fLinearRecord {  // KeyframerVec3fLinear_K
  float time = 0;
  float value[3] = {0, 0, 0};
};
struct KeyExtVec3fRecord {  // KeyframerExtVec3f_K: a frame at 60 per second and key flags
  int16_t frame = 0;
  uint16_t flags = 0;
  float value[3] = {0, 0, 0}, in[3] = {0, 0, 0}, out[3] = {0, 0, 0};
};
struct KeyVec4fLinearRecord {  // KeyframerVec4fLinear_K
  float time = 0;
  float value[4] = {0, 0, 0, 0};
};
struct KeyVec4fLinearCompRecord {  // KeyframerVec4fLinearComp_K
  float time = 0;
  int16_t value[4] = {0, 0, 0, 0};
};
struct KeyRotRecord {  // KeyframerRot_K: x, y, z, w
  float time = 0;
  int16_t q[4] = {0, 0, 0, 2000};
};
struct KeyFlagRecord {  // KeyframerFlag_K
  float time = 0;
  uint32_t flags = 0;
};
struct KeyHdlRecord {  // KeyframerHdl_K: stored name id first, then the time
  float time = 0;
  uint32_t name = 0;
};

void AppendKeyframerFloat(std::vector<uint8_t>& bytes, uint16_t flags, const std::vector<KeyFloatRecord>& keys);
void AppendKeyframerFloatComp(std::vector<uint8_t>& bytes, uint16_t flags,
                              const std::vector<KeyFloatCompRecord>& keys);
void AppendKeyframerFloatLinearComp(std::vector<uint8_t>& bytes, uint16_t flags,
                                    const std::vector<KeyFloatLinearCompRecord>& keys);
void AppendKeyframerVec2fLinear(std::vector<uint8_t>& bytes, uint16_t flags,
                                const std::vector<KeyVec2fLinearRecord>& keys);
void AppendKeyframerVec2fLinearComp(std::vector<uint8_t>& bytes, uint16_t flags,
                                    const std::vector<KeyVec2fLinearCompRecord>& keys);
void AppendKeyframerVec3f(std::vector<uint8_t>& bytes, uint16_t flags, const std::vector<KeyVec3fRecord>& keys);
void AppendKeyframerVec3fComp(std::vector<uint8_t>& bytes, uint16_t flags,
                              const std::vector<KeyVec3fCompRecord>& keys);
void AppendKeyframerVec3fLinear(std::vector<uint8_t>& bytes, uint16_t flags,
                                const std::vector<KeyVec3fLinearRecord>& keys);
void AppendKeyframerExtVec3f(std::vector<uint8_t>& bytes, uint16_t flags,
                             const std::vector<KeyExtVec3fRecord>& keys);
void AppendKeyframerVec4fLinear(std::vector<uint8_t>& bytes, uint16_t flags,
                                const std::vector<KeyVec4fLinearRecord>& keys);
void AppendKeyframerVec4fLinearComp(std::vector<uint8_t>& bytes, uint16_t flags,
                                    const std::vector<KeyVec4fLinearCompRecord>& keys);
// The kinds without a flag word.
void AppendKeyframerRot(std::vector<uint8_t>& bytes, const std::vector<KeyRotRecord>& keys);
void AppendKeyframerBezierRot(std::vector<uint8_t>& bytes, const std::vector<KeyVec3fRecord>& keys);
void AppendKeyframerFlag(std::vector<uint8_t>& bytes, const std::vector<KeyFlagRecord>& keys);
void AppendKeyframerHdl(std::vector<uint8_t>& bytes, const std::vector<KeyHdlRecord>& keys);
