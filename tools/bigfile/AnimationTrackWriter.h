#pragma once
// Writes the track data of a skeletal animation in their stream forms: the
// node data (a u16 word, then the rotation, Euler, scale, translation and
// message tracks), the material data (offset U, offset V, default colour,
// second colour, rotation) and the mesh and morph data (one compressed float
// track each).
#include <cstdint>
#include <vector>

#include "tools/bigfile/KeyframerWriter.h"
#include "tools/bigfile/MessageTrackWriter.h"

// A track of a kind with a flag word.
template <class R>
struct FlaggedTrack {
  uint16_t flags = 0;
  std::vector<R> keys;
};

struct NodeTrackData {
  uint16_t word = 0;
  FlaggedTrack<KeyVec3fCompRecord> translation;
  std::vector<KeyRotRecord> rotation;
  std::vector<KeyVec3fRecord> euler;
  FlaggedTrack<KeyVec3fCompRecord> scale;
  std::vector<MessageKeyRecord> messages;
};

struct MaterialTrackData {
  FlaggedTrack<KeyFloatCompRecord> offsetU, offsetV;
  FlaggedTrack<KeyVec3fCompRecord> defaultColor, secondColor;
  FlaggedTrack<KeyFloatCompRecord> rotation;
};

void AppendNodeTrackData(std::vector<uint8_t>& bytes, const NodeTrackData& data);
void AppendMaterialTrackData(std::vector<uint8_t>& bytes, const MaterialTrackData& data);
// Mesh and morph data alike.
void AppendMeshTrackData(std::vector<uint8_t>& bytes, const FlaggedTrack<KeyFloatCompRecord>& keys);
