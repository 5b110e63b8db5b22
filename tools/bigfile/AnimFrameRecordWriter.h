#pragma once
// Writes the data record of an animated scene fragment, big-endian: the node
// and length, the six keyframed tracks (translation, rotation, scale,
// progress, colour, ambient), the note track, the follow keys, the
// start/stop keys and the clock block. Counts can be overridden and the
// record cut short, to make bad records. Names are given as name ids.
#include <cstdint>
#include <vector>

#include "tools/bigfile/KeyframerWriter.h"
#include "tools/bigfile/MessageTrackWriter.h"

struct FollowKeyRecord {
  uint32_t spline = 0;  // name id of the spline's node
  float lock[3] = {0, 0, 0};
  float lookAhead = 0.0f;
  uint32_t orient = 0;
};

struct StartStopEntryRecord {
  uint32_t target = 0;  // name id of the fragment acted on
  uint32_t action = 0;  // 0 stop, 1 start, 2 pause
};

struct StartStopKeyRecord {
  float time = 0.0f;
  std::vector<StartStopEntryRecord> entries;
  int64_t entryCountOverride = -1;
};

struct AnimFrameRecord {
  // Bits of the stored flag word.
  enum : uint16_t {
    PLAYING = 0x1,
    ENABLED = 0x2,
    START_STOP = 0x4,
    PLAY_ONCE = 0x8,
    NO_RESTART = 0x10,
    START_AT_RESET = 0x40,
    NEVER_POSED = 0x200,
  };

  uint32_t node = 0;
  float length = 0.0f;
  uint16_t translationFlags = 1;
  std::vector<KeyVec3fRecord> translation;
  std::vector<KeyRotRecord> rotation;
  uint16_t scaleFlags = 1;
  std::vector<KeyVec3fCompRecord> scale;
  uint16_t progressFlags = 1;
  std::vector<KeyFloatCompRecord> progress;
  uint16_t colorFlags = 2;
  std::vector<KeyVec3fLinearRecord> color;
  uint16_t ambientFlags = 2;
  std::vector<KeyVec3fLinearRecord> ambient;
  std::vector<MessageKeyRecord> notes;
  std::vector<FollowKeyRecord> follow;
  std::vector<StartStopKeyRecord> startStop;
  float time = 0.0f, delay = 0.0f, previous = 0.0f;
  uint16_t flags = 0;

  int64_t followCountOverride = -1;
  int64_t startStopCountOverride = -1;
  int64_t truncate = -1;  // bytes kept, when not negative
};

std::vector<uint8_t> WriteAnimFrameRecord(const AnimFrameRecord& record);
