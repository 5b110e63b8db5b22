#pragma once
// Writes particle-effect records: the data of a Particles_K (after its object
// header: the emitter count, per emitter its 76-byte header, its seven
// keyframers in stream order and the name id of its material animation, then
// the plane frames and the closing word) and of a ParticlesData_K (the
// 20-byte data record, the bounding sphere and fade distances, the pool
// sizes and the world planes).
#include <array>
#include <cstdint>
#include <vector>

#include "tools/bigfile/KeyframerWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"

struct ParticlesEmitterRecord {
  int16_t maxQuantity = 256;
  int16_t emitRate = 10;
  uint32_t unused = 0;
  float speed = 1.0f, rotSpeed = 0.0f;
  float shape[4] = {0, 0, 0, 0};
  float emitRange = 1.0f, life = 1.0f;
  float sizeX = 1.0f, sizeY = 1.0f;
  float wobbleAmp = 0.0f, wobblePeriod = 0.0f, randomPercent = 0.0f;
  float gravity = 0.0f;
  float reflex0 = 0.0f, reflex1 = 0.0f;
  uint32_t flag = 1;
  // The keyframers; empty ones stand for factors of 1 and a full colour.
  std::vector<KeyVec2fLinearCompRecord> emitLifeSpeed;
  std::vector<KeyVec4fLinearCompRecord> emitFactors;
  std::vector<KeyVec4fLinearCompRecord> partSxRVA;
  std::vector<KeyFloatLinearCompRecord> partSy;
  std::vector<KeyVec3fLinearRecord> emitColor;
  std::vector<KeyVec3fLinearRecord> partColor;
  std::vector<KeyFloatLinearCompRecord> partGravity;
  uint32_t materialAnim = 0;  // name id
};

struct ParticlesRecord {
  std::vector<ParticlesEmitterRecord> emitters;
  std::vector<std::array<float, 16>> planes;  // frames, row-major; the plane's normal is the frame's Y axis
  uint32_t word = 0;
  // Written as the emitter count instead of emitters.size() when set, to make bad records.
  int64_t countOverride = -1;
};

struct ParticlesDataRecord {
  ObjectDatasRecord base;
  float sphere[4] = {0, 0, 0, 1};
  float fadeFar = 0.0f, fadeNear = 0.0f;
  std::vector<int16_t> poolSizes;
  std::vector<std::array<float, 3>> planes;  // (point, normal) pairs
  // Written as the pool-size and plane-value counts when set, to make bad records.
  int64_t poolCountOverride = -1;
  int64_t planeCountOverride = -1;
};

// A 16-bit key value from a float (value x 4096).
int16_t ParticlesKey(float value);

std::vector<uint8_t> WriteParticlesRecord(const ParticlesRecord& record);
std::vector<uint8_t> WriteParticlesDataRecord(const ParticlesDataRecord& record);
// The object header of an effect: type 18, its flags and its material
// animations as links.
ObjectHeaderRecord ParticlesHeader(const ParticlesRecord& record, uint32_t name, uint32_t templateData = 0,
                                   uint32_t flags = (0xFFE30 | 0x40) & ~0x30u);
