#pragma once
// Our encoder of 16-bit PCM into the console's 4-bit ADPCM: eight predictor
// coefficient pairs fitted to the signal (least squares per frame, then
// clustered), and for every frame of 14 samples the pair and scale that
// decode closest to it. Also the 96-byte sample header and a reader of PCM
// WAV files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AdpcmSound {
  uint32_t rate = 32000;
  uint32_t samples = 0;
  uint32_t nibbles = 0;
  uint16_t loopFlag = 0;
  // Nibble addresses from the first byte of the data.
  uint32_t loopStart = 2, loopEnd = 0, initial = 2;
  int16_t coefs[16] = {};
  uint16_t predScale = 0;
  int16_t yn1 = 0, yn2 = 0;
  uint16_t loopPredScale = 0;
  int16_t loopYn1 = 0, loopYn2 = 0;
  std::vector<uint8_t> data;  // whole 8-byte frames
};

// Encodes pcm at rate; with loop, playing goes on at loopStartSample after
// the last sample. With freshEvery, every run of that many frames starts
// from an empty history, as a voice that jumps to it decodes it.
AdpcmSound EncodeAdpcm(const std::vector<int16_t>& pcm, uint32_t rate, bool loop = false, uint32_t loopStartSample = 0,
                       std::size_t freshEvery = 0);
// The 96-byte header of the sample (big-endian).
std::vector<uint8_t> AdpcmHeader(const AdpcmSound& sound);
// Decodes the whole sample (its samples field) as the console would.
std::vector<int16_t> DecodeAdpcmSound(const AdpcmSound& sound);
// Reads a mono or stereo (left taken) 16-bit PCM WAV file's bytes.
bool ReadWav(const std::vector<uint8_t>& bytes, std::vector<int16_t>& pcm, uint32_t& rate, std::string& error);
