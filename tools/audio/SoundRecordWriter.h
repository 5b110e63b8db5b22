#pragma once
// Writes the data of Sound_K records: the 10-byte head (rate, the size of
// what follows, the flags, a spare byte), then the 96-byte sample header and
// the ADPCM frames.
#include <cstdint>
#include <vector>

#include "tools/audio/AdpcmEncoder.h"

struct SoundRecord {
  AdpcmSound sound;
  bool hasSamples = true;
  uint8_t flags = 0;  // 0x2 looping, 0x4 unpanned
  uint8_t spare = 0;
  // Written as the size instead of the real one when set, to make bad records.
  int64_t sizeOverride = -1;
};

std::vector<uint8_t> WriteSoundRecord(const SoundRecord& record);
