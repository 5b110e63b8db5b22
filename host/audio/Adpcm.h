#pragma once
// The console's 4-bit ADPCM: frames of 8 bytes, a header byte (predictor
// index in the high nibble, scale in the low) and 14 samples, each predicted
// from the two before it with one of 8 coefficient pairs in 5.11 fixed point.
// Addresses count nibbles, so a frame is 16 nibbles and its first two are the
// header.
#include <cstddef>
#include <cstdint>

namespace host::audio {

constexpr int kFrameBytes = 8;
constexpr int kFrameSamples = 14;
constexpr int kFrameNibbles = 16;

// One sample from its signed nibble, the frame's header byte and the
// history; the history moves on. The prediction is truncated before the
// scaled nibble is added, as libavcodec's decoder of these frames does, so
// that decoder serves as our reference.
inline int16_t AdpcmSample(int nibble, uint8_t header, const int16_t coefs[16], int16_t& yn1, int16_t& yn2) {
  const int index = (header >> 4) & 7, scale = header & 0xF;
  const int delta = nibble >= 8 ? nibble - 16 : nibble;
  const int32_t predicted = coefs[2 * index] * yn1 + coefs[2 * index + 1] * yn2;
  int32_t s = (predicted >> 11) + delta * (1 << scale);
  s = s < -32768 ? -32768 : (s > 32767 ? 32767 : s);
  yn2 = yn1;
  yn1 = static_cast<int16_t>(s);
  return yn1;
}

// Decodes `count` samples of whole frames from the start of data.
void DecodeAdpcm(const uint8_t* data, std::size_t count, const int16_t coefs[16], int16_t yn1, int16_t yn2,
                 int16_t* out);

// Nibble addresses of the n-th sample counted from a frame start (skipping
// the headers), and back.
inline uint64_t SampleToNibble(uint64_t n) { return n / kFrameSamples * kFrameNibbles + 2 + n % kFrameSamples; }
inline uint64_t NibbleToSample(uint64_t a) {
  const uint64_t in = a % kFrameNibbles;
  return a / kFrameNibbles * kFrameSamples + (in < 2 ? 0 : in - 2);
}

}  // namespace host::audio
