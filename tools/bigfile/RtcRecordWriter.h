#pragma once
// Writes a whole cut-scene resource ("Rtc_K") in its stream form: the
// duration, the node, camera and omni tracks, the 25-byte node records, the
// 16-byte character records, the animation and sound name ids, then the
// global message track; all big-endian with no padding. The resource is
// named "DB:>" + the cut-scene's base name + "_RTC.TRTC".
#include <cstdint>
#include <string>
#include <vector>

#include "tools/bigfile/MessageTrackWriter.h"
#include "tools/bigfile/RtcTrackWriter.h"

struct RtcNodeRecord {
  uint32_t parentName = 0;  // created nodes: attach under this node when parentIndex < 0; 0 = default parent
  uint32_t name = 0;
  uint32_t mapName = 0;     // map nodes: the level node's name
  int32_t parentIndex = -1;
  uint8_t fromMap = 0;
  uint32_t node = 0;        // created nodes: the node resource cloned
  uint32_t secondNode = 0;
};

struct RtcPersoRecord {
  int32_t nodeIndex = -1;
  uint32_t name = 0;
  uint32_t object = 0;     // the object the character's node carries
  uint32_t animation = 0;  // the animation it plays
};

struct RtcRecord {
  float duration = 0.0f;
  std::vector<RtcNodeTrack> nodeTracks;
  std::vector<RtcCameraTrack> cameras;
  std::vector<RtcOmniTrack> omnis;
  std::vector<RtcNodeRecord> nodes;
  std::vector<RtcPersoRecord> persos;
  std::vector<uint32_t> animations;
  std::vector<uint32_t> sounds;
  std::vector<MessageKeyRecord> messages;
};

std::vector<uint8_t> WriteRtcRecord(const RtcRecord& r);
// "DB:><base>_RTC.TRTC", the resource name the engine looks the cut-scene up by.
std::string RtcResourceName(const std::string& base);
