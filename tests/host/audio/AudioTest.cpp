/*
 * Plays encoded sine waves through the software mixer and checks the samples, levels and voice
 * states that come out. Without a device, time moves when a test calls Advance, and TakeOutput
 * then hands over the interleaved stereo mixed so far. A voice is acquired, given its data,
 * addresses, ratio and mixer channel, and only then set running. The voices read the test's own
 * sound data, so a sound has to outlive its playing.
 */
#include "host/audio/Audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/audio/Adpcm.h"
#include "tools/audio/AdpcmEncoder.h"

namespace audiotest {

namespace {

namespace au = host::audio;

// The period is in samples and must not be zero: at period 40, sample 10 is the peak, 12,000, well
// below the 16-bit limit of 32,767.
std::vector<int16_t> Sine(std::size_t n, double period, double amplitude = 12000.0) {
  std::vector<int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(6.283185307 * i / period)));
  return s;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    au::Init(true);
    au::SetOutputMode(au::OutputMode::Stereo);
    au::RegisterFrameCallback(au::MixUpdateSettings);
  }
  void TearDown() override { au::Quit(); }

  // A voice playing the sound at ratio 1, centred at 0 dB, settings applied.
  au::VoiceId Play(const AdpcmSound& s, int priority = 30) {
    const au::VoiceId v = au::AcquireVoice(priority, nullptr);
    // Voice addresses count nibbles, two to a byte, so the byte address is doubled before the
    // sound's own nibble offsets are added.
    const uint64_t base = 2 * reinterpret_cast<uintptr_t>(s.data.data());
    au::VoiceAdpcm adpcm;
    for (int i = 0; i < 16; ++i) adpcm.coefs[i] = s.coefs[i];
    adpcm.predScale = s.predScale;
    au::VoiceAddr addr;
    addr.loopFlag = s.loopFlag;
    addr.loopAddr = base + s.loopStart;
    addr.endAddr = base + s.loopEnd;
    addr.currentAddr = base + s.initial;
    au::SetVoiceAdpcm(v, adpcm);
    au::SetVoiceAddr(v, addr);
    au::VoiceAdpcmLoop loop{s.loopPredScale, s.loopYn1, s.loopYn2};
    au::SetVoiceAdpcmLoop(v, loop);
    au::SetVoiceSrcRatio(v, 1.0f);
    au::MixInitChannel(v, 0, 64, 64);
    // Started last, so that no frame is mixed with the voice half set up; a device's thread may
    // mix at any moment.
    au::SetVoiceState(v, au::VoiceState::Running);
    return v;
  }
  // The left channel of the next n samples of mix.
  std::vector<int16_t> Left(std::size_t frames) {
    au::Advance(static_cast<double>(frames * au::kAudioFrame) / au::kMixRate);
    const std::vector<int16_t> out = au::TakeOutput();
    std::vector<int16_t> left;
    for (std::size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    return left;
  }
  // A zero end means the end of the samples, and an empty range gives 0 instead of dividing by
  // zero.
  static double Rms(const std::vector<int16_t>& s, std::size_t from = 0, std::size_t to = 0) {
    if (!to) to = s.size();
    double e = 0;
    for (std::size_t i = from; i < to; ++i) e += double(s[i]) * s[i];
    return to > from ? std::sqrt(e / double(to - from)) : 0.0;
  }
};

TEST_F(AudioTest, AVoicePlaysItsSampleOnceAtRatioOneAndThenStops) {
  // The 1,400 samples end inside the 1,600 mixed below, which leaves a tail to show silence.
  // Checking in steps of 97 meets the period of 40 at different phases.
  const AdpcmSound s = EncodeAdpcm(Sine(1400, 40), 32000);
  const std::vector<int16_t> decoded = DecodeAdpcmSound(s);
  const au::VoiceId v = Play(s);
  const std::vector<int16_t> left = Left(10);  // 1,600 samples
  // Centred at constant power each side carries the sample times cos(45°).
  for (std::size_t i = 0; i < 1400; i += 97)
    EXPECT_NEAR(left[i], decoded[i] * 0.7071, 2.0) << i;
  EXPECT_EQ(au::GetVoiceState(v), au::VoiceState::Stopped);
  EXPECT_EQ(Rms(left, 1401, 1600), 0.0);
}

TEST_F(AudioTest, HalfTheRateStretchesTheSampleOverTwiceTheTime) {
  const AdpcmSound s = EncodeAdpcm(Sine(700, 40), 16000);
  const au::VoiceId v = Play(s);
  au::SetVoiceSrcRatio(v, 0.5f);
  const std::vector<int16_t> left = Left(10);
  // At ratio 0.5 the 700 samples last 1,400 outputs, so the wave still sounds up to 1,390 and is
  // gone from 1,410 on.
  EXPECT_GT(Rms(left, 1200, 1390), 3000.0);
  EXPECT_EQ(Rms(left, 1410, 1600), 0.0);
  // Between two input samples the output is their mean.
  const std::vector<int16_t> d = DecodeAdpcmSound(s);
  // Output 201 stands at input position 201 x 0.5 = 100.5, halfway between samples 100 and 101.
  EXPECT_NEAR(left[201], 0.7071 * (d[100] + d[101]) / 2.0, 2.0);
}

TEST_F(AudioTest, MixerLevelsPanAndMuteTakeEffectAtTheNextFrame) {
  const AdpcmSound s = EncodeAdpcm(Sine(32000, 64), 32000);
  const au::VoiceId v = Play(s);
  Left(2);
  // Inputs are in tenths of a dB: -60 is -6 dB, a gain of 10^(-6/20) = 0.5012, and -904 is
  // silence. Pan runs from 0, all left, through 64, the centre, to 127, all right.
  struct Case {
    int input, pan;
    bool mute;
    double left, right;  // gains
  } cases[] = {
      {0, 64, false, 0.7071, 0.7071}, {-60, 64, false, 0.7071 * 0.5012, 0.7071 * 0.5012},
      {0, 127, false, 0.0, 1.0},      {0, 0, false, 1.0, 0.0},
      {-904, 64, false, 0.0, 0.0},    {60, 64, true, 0.0, 0.0},
  };
  const double ref = 12000.0 / std::sqrt(2.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input << " " << c.pan << " " << c.mute);
    au::MixSetInput(v, c.input);
    au::MixSetPan(v, c.pan);
    c.mute ? au::MixMute(v) : au::MixUnMute(v);
    EXPECT_EQ(au::GetMixChannel(v).input, c.input);
    // Four frames are 640 samples, ten whole periods of 64, so the RMS has no part-period error. A
    // level applied one frame late would show: going from 6,000 to 3,007 it would give about
    // 3,972.
    au::Advance(double(4 * au::kAudioFrame) / au::kMixRate);
    const std::vector<int16_t> out = au::TakeOutput();
    std::vector<int16_t> l, r;
    for (std::size_t i = 0; i < out.size(); i += 2) {
      l.push_back(out[i]);
      r.push_back(out[i + 1]);
    }
    EXPECT_NEAR(Rms(l), ref * c.left, 60.0);
    EXPECT_NEAR(Rms(r), ref * c.right, 60.0);
  }
  // Given between frames, a setting waits for the next frame.
  au::MixSetInput(v, -904);
  au::MixUnMute(v);
  EXPECT_GT(au::GetMixChannel(v).input, -905);
}

TEST_F(AudioTest, ALoopingVoiceCrossesItsLoopWithoutAClick) {
  // 10 whole periods, looped at the start: the crossing continues the sine.
  const AdpcmSound s = EncodeAdpcm(Sine(1400, 140), 32000, true, 0);
  const au::VoiceId v = Play(s);
  // 30 frames are 4,800 samples, enough to cross the loop at 1,400, 2,800 and 4,200.
  const std::vector<int16_t> left = Left(30);
  EXPECT_EQ(au::GetVoiceState(v), au::VoiceState::Running);
  int worst = 0;
  for (std::size_t i = 1; i < left.size(); ++i) worst = std::max(worst, std::abs(left[i] - left[i - 1]));
  // The steepest step of the sine itself is 2π/140 of its amplitude.
  EXPECT_LT(worst, 12000 * 0.7071 * 6.2832 / 140 * 1.5);
}

TEST_F(AudioTest, AnEndMovedWhileRunningCountsFromTheNextCrossing) {
  const AdpcmSound s = EncodeAdpcm(Sine(2800, 40), 32000, true, 0);
  const au::VoiceId v = Play(s);
  const uint64_t base = 2 * reinterpret_cast<uintptr_t>(s.data.data());
  // The voice loops over the first half until the new end and loop are met.
  au::SetVoiceEndAddr(v, base + host::audio::SampleToNibble(1399));
  // Five frames are 800 samples, short of sample 1,399, so no end has been crossed yet.
  Left(5);
  const uint64_t at = au::GetVoiceCurrentAddr(v) - base;
  EXPECT_GT(host::audio::NibbleToSample(at), 790u);  // still running on to the old end
  Left(20);
  EXPECT_LT(host::audio::NibbleToSample(au::GetVoiceCurrentAddr(v) - base), 1400u);
}

TEST_F(AudioTest, TheDevicesThreadMixesWhenAnOutputIsOpen) {
  au::Quit();
  // SDL's dummy driver pulls the mix at the device's pace without sound.
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied, because setenv may overwrite the string getenv points to.
  const std::string kept = old ? old : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(au::Init(false));
  if (old)
    setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  if (au::IsHeadless()) GTEST_SKIP() << "no SDL audio driver here";
  au::RegisterFrameCallback(au::MixUpdateSettings);
  const AdpcmSound s = EncodeAdpcm(Sine(64000, 40), 32000, true, 0);
  const au::VoiceId v = Play(s);
  const uint64_t start = au::GetVoiceCurrentAddr(v);
  au::Advance(1.0);  // does nothing with a device
  EXPECT_TRUE(au::TakeOutput().empty());
  for (int i = 0; i < 100 && au::GetVoiceCurrentAddr(v) == start; ++i) SDL_Delay(10);
  EXPECT_NE(au::GetVoiceCurrentAddr(v), start);
  // Stops the device's thread while the sound it reads is still in scope; TearDown then quits once
  // more.
  au::Quit();
}

TEST_F(AudioTest, AHigherPriorityTakesTheLowestVoiceAndItsOwnerIsTold) {
  // Static, so that the callback can reach it without a capture, and cleared because it outlives
  // one run of the test.
  static std::vector<au::VoiceId> dropped;
  dropped.clear();
  std::vector<au::VoiceId> voices;
  for (int i = 0; i < au::kNbVoices; ++i)
    voices.push_back(au::AcquireVoice(i == 5 ? 10 : 30, [](au::VoiceId id) { dropped.push_back(id); }));
  const au::VoiceId again = au::AcquireVoice(30, nullptr);  // takes the one voice below 30
  EXPECT_NE(again, au::kNoVoice);
  EXPECT_NE(again, voices[5]);
  EXPECT_TRUE(dropped.size() == 1 && dropped[0] == voices[5]);
  const au::VoiceId taken = voices[5];
  EXPECT_FALSE(au::IsVoice(taken));
  // Every voice now stands at 30, and an equal priority takes nothing.
  EXPECT_EQ(au::AcquireVoice(30, nullptr), au::kNoVoice);
  // A stale handle changes nothing.
  au::MixSetInput(taken, 60);
  au::FreeVoice(taken);
  EXPECT_EQ(au::GetMixChannel(taken).input, 0);
  EXPECT_EQ(dropped.size(), 1u);
}

}  // namespace

}  // namespace audiotest
