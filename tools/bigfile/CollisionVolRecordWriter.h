#pragma once
// Writes the data records of collision volumes and emitters (what follows
// their object header), big-endian: a volume's boxes with the bytes carried
// after each placement, its messages, node and float parameters, animation
// lists, agent class and start time; an emitter's four shape parameters.
// Counts can be overridden and records cut short, to make bad records.
#include <array>
#include <cstdint>
#include <vector>

#include "tools/bigfile/ObjectRecordWriter.h"

struct CollisionVolBoxRecord {
  // Maps the unit cube centred on the origin into the node's space.
  float placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::array<uint8_t, 64> carried{};

  // An axis-aligned box of the given centre and full sizes.
  static CollisionVolBoxRecord Aligned(float cx, float cy, float cz, float sx, float sy, float sz);
};

struct CollisionVolRecord {
  std::vector<CollisionVolBoxRecord> boxes;
  uint32_t inMessage = 0, outMessage = 0;
  uint32_t nodeParams[12] = {};  // name ids of nodes, 0 for none
  float floatParams[12] = {};
  std::vector<uint32_t> nodeAnims;  // name ids of node animations
  std::vector<uint32_t> matAnims;   // name ids of material animations
  uint32_t agentClass = 0;          // name id, 0 for the default agent
  float startTime = 0.0f;
  int64_t boxCountOverride = -1;
  int64_t nodeAnimCountOverride = -1;
  int64_t truncate = -1;
};

struct EmiterRecord {
  float params[4] = {0, 1, 1, 40};
  int64_t truncate = -1;
};

// The two sections of a volume or emitter resource.
struct VolumeResource {
  std::vector<uint8_t> links;  // object header
  std::vector<uint8_t> data;
};

class CollisionVolRecordWriter {
 public:
  static std::vector<uint8_t> Write(const CollisionVolRecord& record);
  static std::vector<uint8_t> Emiter(const EmiterRecord& record);
  // A whole volume resource: its header (type 14, kept out of the display
  // grid, a bounding sphere holding every box of an affine placement) and
  // its record.
  static VolumeResource Resource(uint32_t name, const CollisionVolRecord& record);
  // The sphere (centre, radius) around the corners of every box, in the
  // node's space.
  static void BoundingSphere(const CollisionVolRecord& record, float sphere[4]);
};
