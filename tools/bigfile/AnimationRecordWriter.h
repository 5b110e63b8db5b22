#pragma once
// Writes the data of an animation resource: duration, blend factor and
// flags, the node, material, mesh and morph track data, then the four arrays
// of track records (28-byte node and material records, 12-byte mesh and
// morph records), all big-endian. Ranges are written as given, so tests can
// make records whose ranges leave their keys.
#include <cstdint>
#include <vector>

#include "tools/bigfile/AnimationTrackWriter.h"

struct KeyRangeRecord {
  uint16_t first = 0, count = 0;
};

struct NodeTrackRecord {
  uint32_t name = 0;
  int16_t nodeId = 0;
  int16_t fallback = 0;
  KeyRangeRecord translation, rotation, euler, scale, messages;
};

struct MaterialTrackRecord {
  uint32_t name = 0;
  int16_t materialId = 0;
  // offset U, second colour, default colour, rotation, offset V
  int16_t ranges[5][2] = {};
};

struct MeshTrackRecord {  // mesh and morph tracks alike
  uint32_t name = 0;
  int16_t meshId = 0;
  int16_t first = 0, count = 0;
};

struct AnimationRecord {
  float duration = 1.0f;
  float blendFactor = 1.0f;
  uint16_t flags = 0;
  NodeTrackData node;
  MaterialTrackData material;
  FlaggedTrack<KeyFloatCompRecord> mesh, morph;
  std::vector<NodeTrackRecord> nodeTracks;
  std::vector<MaterialTrackRecord> materialTracks;
  std::vector<MeshTrackRecord> meshTracks, morphTracks;
  // Written as the node track count instead of the true one when set, to make bad records.
  int64_t nodeCountOverride = -1;

  // Appends a node track for the bone `name` whose keys are appended to the
  // node data: translation and rotation keys at the given times (either list
  // may be empty). Its index.
  struct BoneKey {
    float time;
    float t[3];
    float q[4];  // x, y, z, w
  };
  int AddBoneTrack(uint32_t name, const std::vector<BoneKey>& keys, bool translation = true, bool rotation = true);
};

std::vector<uint8_t> WriteAnimationRecord(const AnimationRecord& record);
