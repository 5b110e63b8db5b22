#include "host/movie/Movie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempDisc.h"
#include "tools/movie/MovieWriter.h"

namespace movietest {

namespace {

namespace mv = host::movie;

// A picture that differs from frame to frame in every plane: a horizontal
// luminance ramp moved by the frame number and flat chroma set by it.
void Draw(int i, mv::Picture& p) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.y[static_cast<std::size_t>(y) * p.width + x] = static_cast<uint8_t>(30 + (x * 2 + i * 20) % 180);
  std::fill(p.u.begin(), p.u.end(), static_cast<uint8_t>(60 + i * 15));
  std::fill(p.v.begin(), p.v.end(), static_cast<uint8_t>(200 - i * 15));
}

std::vector<int16_t> Tone(std::size_t n, double period) {
  std::vector<int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(std::lround(9000.0 * std::sin(6.283185307 * i / period)));
  return s;
}

MovieSpec Spec() {
  MovieSpec spec;
  spec.width = 64;
  spec.height = 48;
  spec.frameRate = 25;
  spec.frames = 8;
  spec.draw = Draw;
  spec.sampleRate = 32000;
  spec.tracks = {Tone(8 * 1280, 40.0), Tone(8 * 1280 - 300, 64.0)};
  return spec;
}

int MaxDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return 999;
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = disc_.Root() + "/Caution_US.BIK";
    std::string error;
    ASSERT_TRUE(WriteMovie(path_, Spec(), &error)) << error;
  }
  std::unique_ptr<mv::Movie> Open() {
    std::string error;
    auto movie = mv::Movie::Open(path_, &error);
    EXPECT_TRUE(movie) << error;
    return movie;
  }
  TempDisc disc_;
  std::string path_;
};

}  // namespace

// What the writer encodes comes back from a file named like a video of the
// console's own library: every frame near exact, every sound sample exact.
TEST_F(MovieTest, EveryFrameAndSampleComesBack) {
  const MovieSpec spec = Spec();
  auto movie = Open();
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->Width(), 64);
  EXPECT_EQ(movie->Height(), 48);
  EXPECT_EQ(movie->FrameRate() / movie->FrameRateDivisor(), 25);
  EXPECT_EQ(movie->FrameCount(), 8);
  ASSERT_EQ(movie->SoundTracks(), 2);
  EXPECT_EQ(movie->SampleRate(1), 32000);
  EXPECT_EQ(movie->Channels(0), 1);

  mv::Picture expected;
  expected.width = 64;
  expected.height = 48;
  expected.y.resize(64 * 48);
  expected.u.resize(32 * 24);
  expected.v.resize(32 * 24);
  std::vector<std::vector<int16_t>> heard(2);
  for (int i = 0; i < spec.frames; ++i) {
    ASSERT_TRUE(movie->DecodeFrame()) << "frame " << i;
    EXPECT_EQ(movie->FrameNumber(), i + 1);
    Draw(i, expected);
    const mv::Picture& got = movie->Current();
    EXPECT_LE(MaxDiff(got.y, expected.y), 6) << "frame " << i;
    EXPECT_LE(MaxDiff(got.u, expected.u), 3) << "frame " << i;
    EXPECT_LE(MaxDiff(got.v, expected.v), 3) << "frame " << i;
    for (int t = 0; t < 2; ++t) {
      const std::vector<int16_t> s = movie->TakeSamples(t);
      heard[t].insert(heard[t].end(), s.begin(), s.end());
    }
  }
  EXPECT_FALSE(movie->DecodeFrame());
  EXPECT_TRUE(movie->AtEnd());
  EXPECT_FALSE(movie->ReadError());
  for (int t = 0; t < 2; ++t) {
    const std::vector<int16_t> s = movie->TakeSamples(t);
    heard[t].insert(heard[t].end(), s.begin(), s.end());
    EXPECT_EQ(heard[t], spec.tracks[t]) << "track " << t;
  }
  EXPECT_TRUE(movie->TakeSamples(2).empty());
}

// Going to a frame decodes from the start: the picture is the one a straight
// run shows there, the run goes on from it, and the sound before it is gone.
TEST_F(MovieTest, GotoResumesAtTheFrame) {
  auto straight = Open();
  auto jumped = Open();
  ASSERT_TRUE(straight && jumped);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(straight->DecodeFrame());
  ASSERT_TRUE(jumped->DecodeFrame());
  ASSERT_TRUE(jumped->Goto(5));
  EXPECT_EQ(jumped->FrameNumber(), 5);
  EXPECT_TRUE(jumped->TakeSamples(0).empty());
  ASSERT_TRUE(jumped->DecodeFrame());
  EXPECT_EQ(jumped->FrameNumber(), 6);
  EXPECT_EQ(jumped->Current().y, straight->Current().y);
  EXPECT_EQ(jumped->Current().u, straight->Current().u);
  EXPECT_FALSE(jumped->Goto(9));
}

// The clock runs with the caller's steps, stands still while paused, and a
// frame falls due at its start time.
TEST_F(MovieTest, PauseFreezesTheClock) {
  auto movie = Open();
  ASSERT_TRUE(movie);
  EXPECT_TRUE(movie->FrameDue());
  ASSERT_TRUE(movie->DecodeFrame());
  movie->Advance(0.02);
  EXPECT_FALSE(movie->FrameDue());
  movie->Pause(true);
  movie->Advance(1.0);
  EXPECT_DOUBLE_EQ(movie->Clock(), 0.02);
  EXPECT_FALSE(movie->FrameDue());
  movie->Pause(false);
  movie->Advance(0.02);
  EXPECT_TRUE(movie->FrameDue());
}

// A missing file and a file that is no movie are refused with a reason; the
// writer refuses a size the picture's chroma cannot halve.
TEST(MovieOpenTest, BadFilesAreRefusedWithAReason) {
  TempDisc disc;
  disc.Write("junk.BIK", std::string(4096, 'x'));
  std::string error;
  struct Case {
    const char* name;
  } cases[] = {{"missing.BIK"}, {"junk.BIK"}};
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(mv::Movie::Open(disc.Root() + "/" + c.name, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  MovieSpec odd = Spec();
  odd.width = 63;
  EXPECT_FALSE(WriteMovie(disc.Root() + "/odd.BIK", odd, &error));
}

}  // namespace movietest
