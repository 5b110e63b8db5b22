/*
 * Encodes generated signals and judges the ADPCM encoder by its own decoder's output, then checks
 * the header, the sound record and the WAV reader byte by byte. Signal makes the source,
 * EncodeAdpcm and DecodeAdpcmSound take it there and back, and SnrDb turns the difference into one
 * figure for each case to beat.
 */
#include "tools/audio/AdpcmEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/audio/SoundRecordWriter.h"

namespace adpcmencodertest {

namespace {

// Any kind other than "chirp" gives a steady 440 Hz. The phase is summed step by step because the
// chirp's frequency climbs from 100 Hz toward 4000 Hz, and a sum keeps the wave free of jumps.
std::vector<int16_t> Signal(const char* kind, std::size_t n) {
  std::vector<int16_t> s(n);
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / double(n);
    const double freq = std::string(kind) == "chirp" ? 100.0 + 3900.0 * t : 440.0;
    phase += 6.283185307 * freq / 32000.0;
    s[i] = static_cast<int16_t>(std::lround(16000.0 * std::sin(phase)));
  }
  return s;
}

// The second signal must be at least as long as the first. The tiny term keeps the division
// defined when both are equal.
double SnrDb(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  double sig = 0, err = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sig += double(a[i]) * a[i];
    err += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  }
  return 10.0 * std::log10(sig / (err + 1e-9));
}

TEST(AdpcmEncoderTest, SinesAndChirpsDecodeCloseToTheirSource) {
  struct Case {
    const char* kind;
    std::size_t n;
    double minSnr;
  } cases[] = {{"sine", 3200, 30.0}, {"chirp", 8000, 20.0}, {"sine", 13, 20.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.n);
    const std::vector<int16_t> pcm = Signal(c.kind, c.n);
    const AdpcmSound s = EncodeAdpcm(pcm, 32000);
    // A frame packs 14 samples in 8 bytes and a partial frame takes a whole one: 13 samples give 8
    // bytes, 3200 give 229 frames or 1832 bytes.
    ASSERT_EQ(s.data.size(), (c.n + 13) / 14 * 8);
    const std::vector<int16_t> back = DecodeAdpcmSound(s);
    ASSERT_EQ(back.size(), c.n);
    EXPECT_GT(SnrDb(pcm, back), c.minSnr);
  }
}

TEST(AdpcmEncoderTest, TheHeaderAndRecordCarryTheLoopInNibbles) {
  const AdpcmSound s = EncodeAdpcm(Signal("sine", 100), 22050, true, 30);
  EXPECT_EQ(s.loopStart, 2u * 16 + 2 + 2);  // sample 30: frame 2, third sample
  EXPECT_EQ(s.loopEnd, 7u * 16 + 2 + 1);    // sample 99
  // Frame 2 starts at byte 2 * 8 = 16, and its first byte is what a decoder needs when it jumps
  // back to the loop.
  EXPECT_EQ(s.loopPredScale, s.data[16]);
  const std::vector<uint8_t> h = AdpcmHeader(s);
  ASSERT_EQ(h.size(), 96u);
  EXPECT_EQ(h[11], 0x22);  // the rate, 22050 = 0x5622, big-endian
  EXPECT_EQ(h[13], 1);     // loop flag
  SoundRecord r;
  r.sound = s;
  r.flags = 0x2;
  const std::vector<uint8_t> rec = WriteSoundRecord(r);
  ASSERT_EQ(rec.size(), 10 + 96 + s.data.size());
  // 100 samples make 8 frames, 64 bytes, so the size is 160 and fits in this one low byte.
  EXPECT_EQ(rec[7], 96 + s.data.size());
  EXPECT_EQ(rec[8], 0x2);
}

TEST(AdpcmEncoderTest, WavFilesOfSixteenBitPcmAreRead) {
  auto wav = [](uint16_t format, uint16_t bits, uint32_t dataSize) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0};
    const uint8_t fmt[16] = {uint8_t(format), 0, 2, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, 4, 0, uint8_t(bits), 0};
    b.insert(b.end(), fmt, fmt + 16);
    const uint8_t data[8] = {'d', 'a', 't', 'a', uint8_t(dataSize), 0, 0, 0};
    b.insert(b.end(), data, data + 8);
    const uint8_t samples[8] = {1, 0, 2, 0, 0xFF, 0xFF, 3, 0};  // two stereo frames
    b.insert(b.end(), samples, samples + 8);
    return b;
  };
  std::vector<int16_t> pcm;
  uint32_t rate = 0;
  std::string error;
  ASSERT_TRUE(ReadWav(wav(1, 16, 8), pcm, rate, error)) << error;
  EXPECT_EQ(rate, 22050u);
  // The frames are (1, 2) and (-1, 3), so just the first channel is kept.
  EXPECT_EQ(pcm, (std::vector<int16_t>{1, -1}));
  EXPECT_FALSE(ReadWav(wav(3, 32, 8), pcm, rate, error));
  EXPECT_FALSE(ReadWav(wav(1, 16, 200), pcm, rate, error));  // data past the end
  EXPECT_FALSE(ReadWav({'R', 'I', 'F'}, pcm, rate, error));
}

}  // namespace

}  // namespace adpcmencodertest
