// The movie's sound output: the heard track reaches the mix through its
// stream voice at the gain given, in step with the decoded frames; the
// other tracks are not heard, and a gain of 0 frees the voice.
#include "host/movie/MovieSound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/audio/Audio.h"
#include "host/movie/Movie.h"
#include "tests/support/TempDisc.h"
#include "tools/movie/MovieWriter.h"

namespace moviesoundtest {

namespace {

namespace mv = host::movie;
namespace au = host::audio;

std::vector<int16_t> Tone(std::size_t n, double period) {
  std::vector<int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(std::lround(9000.0 * std::sin(6.283185307 * i / period)));
  return s;
}

class MovieSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    au::Init(true);
    au::RegisterFrameCallback(au::MixUpdateSettings);
    MovieSpec spec;
    spec.frameRate = 25;
    spec.frames = 25;
    spec.draw = [](int, mv::Picture& p) { FillPicture(p, 120, 128, 128); };
    spec.sampleRate = 32000;
    spec.tracks = {Tone(32000, 40.0), Tone(32000, 64.0)};
    path = disc.Root() + "/TONES.BIK";
    std::string error;
    ASSERT_TRUE(WriteMovie(path, spec, &error)) << error;
  }
  void TearDown() override {
    au::RegisterFrameCallback(nullptr);
    au::Quit();
  }
  // Plays the movie's frames with the track heard at gain; the left channel
  // of the mix from the 5th frame on (the voice has started by then).
  std::vector<int16_t> Play(int track, float gain, mv::MovieSound& sound) {
    std::string error;
    auto movie = mv::Movie::Open(path, &error);
    EXPECT_TRUE(movie) << error;
    if (!movie) return {};
    au::TakeOutput();
    std::vector<int16_t> left;
    for (int f = 0; f < 20 && movie->DecodeFrame(); ++f) {
      sound.Feed(*movie, track, gain);
      au::Advance(1.0 / 25.0);
      const std::vector<int16_t> out = au::TakeOutput();
      if (f >= 4)
        for (std::size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    }
    return left;
  }
  TempDisc disc;
  std::string path;
};

// The period between rising zero crossings, and the peak.
void Measure(const std::vector<int16_t>& s, double* period, int* peak) {
  long first = -1, last = -1, count = 0;
  *peak = 0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    *peak = std::max(*peak, std::abs(static_cast<int>(s[i])));
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
      ++count;
    }
  }
  *period = count > 1 ? static_cast<double>(last - first) / static_cast<double>(count - 1) : 0.0;
}

}  // namespace

TEST_F(MovieSoundTest, TheHeardTrackPlaysAtItsGain) {
  const struct {
    int track;
    float gain;
    double period;
    int peak;  // centred: each side gets cos 45° of the voice
  } cases[] = {{1, 0.8f, 64.0, 5091}, {0, 1.0f, 40.0, 6364}, {1, 0.4f, 64.0, 2546}};
  for (const auto& c : cases) {
    mv::MovieSound sound;
    const std::vector<int16_t> left = Play(c.track, c.gain, sound);
    ASSERT_GT(left.size(), 10000u);
    EXPECT_EQ(sound.Voices(), 1) << "a mono track, one voice";
    double period = 0;
    int peak = 0;
    Measure(left, &period, &peak);
    EXPECT_NEAR(period, c.period, 0.5) << c.track;
    EXPECT_NEAR(peak, c.peak, c.peak / 25) << c.track;
  }
}

TEST_F(MovieSoundTest, NoGainNoVoice) {
  mv::MovieSound sound;
  const std::vector<int16_t> left = Play(1, 0.0f, sound);
  EXPECT_FALSE(sound.Playing());
  for (int16_t s : left) ASSERT_EQ(s, 0);
  mv::MovieSound heard;
  Play(0, 1.0f, heard);
  ASSERT_TRUE(heard.Playing());
  const au::VoiceId v = heard.Voice(0);
  EXPECT_TRUE(au::IsVoice(v));
  heard.Stop();
  EXPECT_FALSE(au::IsVoice(v));
  EXPECT_EQ(mv::MovieSound::Level(1.0f), 0);
  EXPECT_EQ(mv::MovieSound::Level(0.5f), -60);
  EXPECT_EQ(mv::MovieSound::Level(0.0f), au::kMinDb);
}

}  // namespace moviesoundtest
