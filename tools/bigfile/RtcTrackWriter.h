#pragma once
// Writes the tracks of a cut-scene in their stream forms: each begins with
// the target's name id (u32) and the node index (s16); a node track follows
// with its rotation, scale, translation and message tracks, a camera track
// with its roll, field of view, far clip and near clip, an omni track with
// its colour, start and end distance.
#include <cstdint>
#include <vector>

#include "tools/bigfile/AnimationTrackWriter.h"

struct RtcNodeTrack {
  uint32_t name = 0;
  int16_t nodeIndex = 0;
  std::vector<KeyRotRecord> rotation;
  FlaggedTrack<KeyExtVec3fRecord> scale;
  FlaggedTrack<KeyExtVec3fRecord> translation;
  std::vector<MessageKeyRecord> messages;
};

struct RtcCameraTrack {
  uint32_t name = 0;
  int16_t nodeIndex = 0;
  FlaggedTrack<KeyFloatCompRecord> roll, fov;
  FlaggedTrack<KeyFloatRecord> farClip;
  FlaggedTrack<KeyFloatCompRecord> nearClip;
};

struct RtcOmniTrack {
  uint32_t name = 0;
  int16_t nodeIndex = 0;
  FlaggedTrack<KeyVec3fCompRecord> color;
  FlaggedTrack<KeyFloatCompRecord> start, end;
};

void AppendRtcNodeTrack(std::vector<uint8_t>& bytes, const RtcNodeTrack& track);
void AppendRtcCameraTrack(std::vector<uint8_t>& bytes, const RtcCameraTrack& track);
void AppendRtcOmniTrack(std::vector<uint8_t>& bytes, const RtcOmniTrack& track);
