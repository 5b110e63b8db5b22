/*
 * Builds short tones, runs them through the writers for lip-sync, dialogue and music streams, and
 * reads the resulting bytes back at fixed offsets. The dialogue test follows the index to each
 * line's lips and audio and decodes the audio with the stored coefficients, while the music test
 * walks the interleaved channel blocks. U32 and U16 read the big-endian fields, and neither checks
 * that the offset lies inside the vector.
 */
#include "tools/audio/StreamWriters.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Name_K.h"
#include "host/audio/Adpcm.h"

namespace streamwriterstest {

namespace {

uint32_t U32(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t U16(const std::vector<uint8_t>& b, std::size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

std::vector<int16_t> Tone(std::size_t n, double hz, double amp, uint32_t rate) {
  std::vector<int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i)
    s[i] = int16_t(std::lround(amp * std::sin(6.283185307 * hz * double(i) / double(rate))));
  return s;
}

}  // namespace

TEST(StreamWritersTest, LipSyncFollowsTheEnvelopeThirtyTimesASecond) {
  std::vector<int16_t> pcm(16000, 0);  // 1 s at 16 kHz: loud second half
  const std::vector<int16_t> loud = Tone(8000, 200, 30000, 16000);
  std::copy(loud.begin(), loud.end(), pcm.begin() + 8000);
  const std::vector<uint8_t> lips = LipSyncBytes(pcm, 16000);
  ASSERT_EQ(lips.size(), 30u);
  EXPECT_EQ(lips[0], 0);
  // Byte 14 is the fifteenth thirtieth of a second, which ends at 0.5 s, just where the tone
  // starts. It is the last byte that must still be silent.
  EXPECT_EQ(lips[14], 0);
  EXPECT_GT(lips[20], 200);
}

TEST(StreamWritersTest, TheDialogueIndexLocatesEachLinesLipsAndAudio) {
  const std::vector<DialogueLine> lines = {{"TT 1", Tone(4000, 300, 12000, 16000), 16000},
                                           {"TT 2", Tone(100, 500, 12000, 22050), 22050}};
  const std::vector<uint8_t> f = WriteSgc(lines);
  EXPECT_EQ(U32(f, 0), kSgcMagic);
  EXPECT_EQ(U32(f, 4), 2u);
  // Runs along the file as the expected start of the next line's data; the first line begins right
  // after the index.
  std::size_t end = kSgcIndexBytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    const std::size_t e = SgcEntryOffset(i);
    EXPECT_EQ(U32(f, e), Name_K::GetID((lines[i].name + ".DSP").c_str()));
    EXPECT_EQ(U16(f, e + 4), lines[i].rate);
    const uint16_t lips = U16(f, e + 6);
    EXPECT_EQ(lips, LipSyncBytes(lines[i].pcm, lines[i].rate).size());
    EXPECT_EQ(U32(f, e + 8), end);
    const uint32_t size = U32(f, e + 12);
    // An entry's size counts the lip bytes and the audio together, lips first. For the second
    // line, 100 samples make 8 frames, so 64 bytes are left once the lips are taken off.
    EXPECT_EQ(size - lips, (lines[i].pcm.size() + 13) / 14 * 8);
    // The audio decodes back to the line with the index's coefficients.
    int16_t coefs[16];
    // Each line has 32 bytes of coefficients, 16 words, in a table of its own at 0x4000.
    for (std::size_t k = 0; k < 16; ++k) coefs[k] = int16_t(U16(f, 0x4000 + 32 * i + 2 * k));
    // The line's word in this table repeats the first byte of its audio, the header of the first
    // frame.
    EXPECT_EQ(U16(f, 0xBFE0 + 2 * i), f[end + lips]);
    std::vector<int16_t> back(lines[i].pcm.size());
    // Decoding starts from a zero history, and the count is the true sample number, so the padding
    // of the last frame is not read back.
    host::audio::DecodeAdpcm(f.data() + end + lips, back.size(), coefs, 0, 0, back.data());
    double err = 0, sig = 0;
    for (std::size_t s = 0; s < back.size(); ++s) {
      sig += double(lines[i].pcm[s]) * lines[i].pcm[s];
      err += (double(back[s]) - lines[i].pcm[s]) * (double(back[s]) - lines[i].pcm[s]);
    }
    // Error energy under a hundredth of the signal's means better than 20 dB.
    EXPECT_LT(err, sig / 100);
    end += size;
  }
  EXPECT_EQ(f.size(), end);
}

TEST(StreamWritersTest, MusicInterleavesWholeBlocksAndKeepsItsMarkers) {
  // Ten samples more than a block holds force a second, nearly empty block for each channel.
  const std::vector<int16_t> l = Tone(kVaiBlockSamples + 10, 220, 10000, 32000);
  const std::vector<int16_t> r(l.size(), 0);
  const std::vector<uint8_t> f = WriteVai(l, r, 32000, {{"A", 0x4060}, {"B", 0x4060 + 0x8000}});
  EXPECT_EQ(U32(f, 0), 32000u);
  EXPECT_EQ(U32(f, 4), 4 * kVaiBlock);  // two blocks a channel
  EXPECT_EQ(U32(f, 8), 2u);
  // The marker was given as "A" but must match the id of "a", so the case of the letter makes no
  // difference to what is stored.
  EXPECT_EQ(U32(f, 0x4C), Name_K::GetID("a"));
  EXPECT_EQ(U32(f, 0x4C + 12), 0x4060u + 0x8000u);
  ASSERT_EQ(f.size(), kVaiHeaderBytes + 4 * kVaiBlock);
  EXPECT_EQ(U16(f, 0x404C), f[kVaiHeaderBytes]);
  // The right channel's blocks are silent (no nibble set); the left's second
  // block starts with the tone's tail and ends in padding.
  for (std::size_t b : {std::size_t(1), std::size_t(3)})
    for (std::size_t i = 0; i < kVaiBlock; i += 8)
      for (std::size_t k = 1; k < 8; ++k) ASSERT_EQ(f[kVaiHeaderBytes + b * kVaiBlock + i + k], 0) << b;
  // Blocks run left, right, left, right, so block 2 is the left channel's second. The byte after
  // its first frame header already holds sound.
  EXPECT_NE(f[kVaiHeaderBytes + 2 * kVaiBlock + 1], 0);
  EXPECT_EQ(f[kVaiHeaderBytes + 3 * kVaiBlock - 1], 0);
}

}  // namespace streamwriterstest
