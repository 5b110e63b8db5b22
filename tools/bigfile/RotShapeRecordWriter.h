#pragma once
// Writes rotating-shape records: the data of a RotShape_K (after its object
// header; the vertex set first, then the element words, positions, texture
// coordinates, material-animation links, the near distance and the last
// word) and of a RotShapeData_K (the 20-byte data record, then per element
// its flag word and its 28-byte state).
#include <array>
#include <cstdint>
#include <vector>

#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/PointsRecordWriter.h"

struct RotShapeRecord {
  PointsRecord points;
  std::vector<uint32_t> elements;  // material indices
  // A piece of a skinned object (object flag 0x2): per element its
  // material's name id, written after the element words.
  bool skinPiece = false;
  std::vector<uint32_t> elementNames;
  std::vector<std::array<float, 3>> positions;
  std::vector<std::array<float, 2>> uvs;
  std::vector<uint32_t> materials;  // name ids of material animations
  float nearDist = 0.0f;
  uint16_t mode = 0;
};

struct RotShapeDataRecord {
  ObjectDatasRecord base;
  std::vector<uint16_t> flags;  // one per element
  std::vector<std::array<uint8_t, 28>> states;  // one per element; missing ones are written as zeros
  // Written as the element count instead of flags.size() when set, to make bad records.
  int64_t countOverride = -1;
};

void WriteRotShapeRecord(const RotShapeRecord& record, std::vector<uint8_t>& out);
std::vector<uint8_t> WriteRotShapeRecord(const RotShapeRecord& record);
std::vector<uint8_t> WriteRotShapeDataRecord(const RotShapeDataRecord& record);
// The object header of a rotating shape: its type, the object's flags (0x2
// for a skinned piece), its materials as links and a sphere around its positions.
ObjectHeaderRecord RotShapeHeader(const RotShapeRecord& record, uint32_t name, uint32_t templateData = 0);
