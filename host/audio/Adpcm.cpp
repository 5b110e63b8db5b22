/*
 * Decodes samples in order, each one updating the history that the next is predicted from.
 */
#include "host/audio/Adpcm.h"

namespace host::audio {

void DecodeAdpcm(const uint8_t* data, std::size_t count, const int16_t coefs[16], int16_t yn1, int16_t yn2,
                 int16_t* out) {
  for (std::size_t i = 0; i < count; ++i) {
    // Sample 15 is in frame 1 with k = 1: the low nibble of byte 9.
    const uint8_t* frame = data + i / kFrameSamples * kFrameBytes;
    const std::size_t k = i % kFrameSamples;
    const uint8_t byte = frame[1 + k / 2];
    out[i] = AdpcmSample(k & 1 ? byte & 0xF : byte >> 4, frame[0], coefs, yn1, yn2);
  }
}

}  // namespace host::audio
