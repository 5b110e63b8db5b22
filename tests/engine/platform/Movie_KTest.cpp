#include "engine/platform/Movie_K.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/GCMovie_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/MovieDecoder_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "host/disc/Disc.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/TempDisc.h"

namespace movie_ktest {

namespace {

// What the fake video library was asked and how its videos behave.
struct FakeLibrary {
  long frames = 100, tracks = 1, width = 640, height = 480;
  long readErrorAt = 0;  // frame whose decoding fails, 0 none
  std::vector<std::string> opened;
  std::vector<long> gotos;
  long volumes[8] = {};
  bool paused = false;
};
FakeLibrary* gLib = nullptr;
bool gButton = false;

// A video of the fake library: a frame is due every update.
class FakeDecoder : public MovieDecoder_K {
 public:
  long Width() const override { return gLib->width; }
  long Height() const override { return gLib->height; }
  long FrameCount() const override { return gLib->frames; }
  long FrameNumber() const override { return frame_; }
  long FrameRate() const override { return 16; }
  long FrameRateDiv() const override { return 1; }
  long SoundTracks() const override { return gLib->tracks; }
  void Advance(float) override {}
  bool FrameDue() const override { return true; }
  bool DoFrame() override {
    if (frame_ >= gLib->frames) return false;
    if (gLib->readErrorAt && frame_ + 1 == gLib->readErrorAt) {
      error_ = true;
      return false;
    }
    ++frame_;
    return true;
  }
  bool ReadError() const override { return error_; }
  bool Goto(long frame) override {
    gLib->gotos.push_back(frame);
    frame_ = frame;
    return true;
  }
  void Pause(bool p) override { gLib->paused = p; }
  void SetVolume(long track, long v) override { gLib->volumes[track] = v; }

 private:
  long frame_ = 0;
  bool error_ = false;
};

MovieDecoder_K* OpenFake(const char* file) {
  gLib->opened.push_back(file);
  std::string lower(file);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("missing") != std::string::npos) return nullptr;
  return K_NEW("test") FakeDecoder();
}

// A video whose buttons are the test's.
class TestVideo : public GCMovieManipulator_K {
 public:
  bool IsAnyButton() override { return gButton; }
};

constexpr float kStep = 1.0f / 16.0f;  // exact in binary, so the delays fall on known frames

class Movie_KTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    disc = std::make_unique<TempDisc>();
    objects = std::make_unique<ObjectSystemScope>();
    objects->cm().RegisterClass("MovieManipulator_K", nullptr, NewObjectOf<TestVideo>);
    gLib = &lib;
    gButton = false;
    MovieDecoder_K::SetOpener(OpenFake);
    player = new GCMovie_K();
    gData.MovieMgr = player;
    player->Init();
    savedFlags = gData.ProgramFlags;
  }
  void TearDown() override {
    delete player;
    gData.MovieMgr = nullptr;
    MovieDecoder_K::SetOpener(nullptr);
    gData.ProgramFlags = savedFlags;
    objects.reset();
    disc.reset();
    gLib = nullptr;
    CoreFixture::TearDown();
  }
  GCMovieManipulator_K* Video(const char* name = nullptr) { return player->GetMovie(name).GetPtr(); }
  uint32_t ConsoleFlags() const { return ConsoleSink_K::Get().GetFlag(); }

  FakeLibrary lib;
  std::unique_ptr<TempDisc> disc;
  std::unique_ptr<ObjectSystemScope> objects;
  GCMovie_K* player = nullptr;
  uint32_t savedFlags = 0;
};

}  // namespace

// A button counts after 0.25 s and skips after 1 s (1.5 s with 0x8); the
// skip fades over 1 s and stops, or stops at once with 0x2; the program's
// "SkipMOvie" switch skips after 1.5 s without a button.
TEST_F(Movie_KTest, SkipDelaysAndFades) {
  struct Case {
    const char* name;
    unsigned long flags;
    int pressAt;  // update at which the button is down for one frame, -1 never
    uint32_t programFlags;
    int skipFrom, stopAt;  // -1: not within the 48 updates
  } cases[] = {
      {"early button", 0, 4, 0, -1, -1},       // 0.25 s: not counted
      {"button at 0.3", 0, 5, 0, 17, 34},      // skipping once past 1 s, 1 s of fade
      {"late skip", 0x8, 5, 0, 25, 42},        // not before 1.5 s
      {"at once", 0x2, 5, 0, 17, 17},
      {"caution", 10, 5, 0, 25, 25},
      {"switch", 0, -1, 0x400, 25, 42},
  };
  for (const Case& c : cases) {
    gData.ProgramFlags = c.programFlags;
    ASSERT_TRUE(player->Play(c.name, c.flags));
    MovieManipulator_K* v = Video();
    ASSERT_TRUE(v) << c.name;
    int skipFrom = -1, stopAt = -1;
    for (int k = 1; k <= 48 && stopAt < 0; ++k) {
      gButton = k == c.pressAt;
      v->Update(kStep);
      if (skipFrom < 0 && (v->IsSkipping() || v->GetState() == 0)) skipFrom = k;
      if (v->GetState() == 0) stopAt = k;
    }
    EXPECT_EQ(skipFrom, c.skipFrom) << c.name;
    EXPECT_EQ(stopAt, c.stopAt) << c.name;
    if (stopAt > 0) {
      EXPECT_FALSE(Video(c.name)) << c.name << ": a stopped video is no longer listed";
    }
    player->Shut();
  }
}

// Skip(0.5) fades the picture over half a second: halfway the shown colour
// is half the base, and the video stops once the fade is over.
TEST_F(Movie_KTest, SkipFadesOverTheGivenLength) {
  player->Play("STRAP", 0);
  MovieManipulator_K* v = Video();
  ASSERT_TRUE(v);
  v->Update(kStep);
  player->Skip(0.5f);
  for (int j = 1; j <= 4; ++j) v->Update(kStep);
  EXPECT_FLOAT_EQ(v->GetShownColor()[0], 0.25f);
  EXPECT_FLOAT_EQ(v->GetShownColor()[3], 1.0f) << "alpha is kept";
  for (int j = 5; j <= 8; ++j) v->Update(kStep);
  EXPECT_EQ(v->GetState(), 1u);
  v->Update(kStep);
  EXPECT_EQ(v->GetState(), 0u);
  EXPECT_FALSE(player->IsPlaying());
}

// The heard track is the movie language's when the video has it, else 0, at
// 0.8 of the dialogue volume; the others are silent, and so is a pause.
TEST_F(Movie_KTest, TrackAndVolumeFollowLanguageAndDialogue) {
  SoundManager_K sound;
  gData.SoundMgr = &sound;
  struct Case {
    long tracks;
    int movieLanguage;
    float dialogue;
    long track, volume;
  } cases[] = {
      {3, 4, 1.0f, 0, 52428}, {8, 4, 1.0f, 4, 52428}, {5, 4, 0.5f, 4, 26214}, {2, 1, 0.0f, 1, 0},
  };
  for (const Case& c : cases) {
    lib.tracks = c.tracks;
    SetLanguage(1, 0, c.movieLanguage, 1);
    sound.SetDlgVol(c.dialogue);
    player->Play("STRAP", 0);
    MovieManipulator_K* v = Video();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->GetAudioTrack(), c.track) << c.tracks << " tracks";
    for (long t = 0; t < 8; ++t) EXPECT_EQ(lib.volumes[t], t == c.track ? c.volume : 0) << "track " << t;
    player->Pause(true);
    EXPECT_TRUE(lib.paused);
    EXPECT_EQ(lib.volumes[c.track], 0);
    player->Pause(false);
    EXPECT_EQ(lib.volumes[c.track], c.volume);
    player->Shut();
  }
  gData.SoundMgr = nullptr;
}

// A read error closes the video but keeps it, with error 1 and the console's
// flag, until a retry reopens it at the frame it reached.
TEST_F(Movie_KTest, ReadErrorKeepsTheVideoForARetryAtItsFrame) {
  lib.readErrorAt = 6;
  player->Play("STRAP", 0);
  MovieManipulator_K* v = Video();
  ASSERT_TRUE(v);
  for (int k = 0; k < 8; ++k) v->Update(kStep);
  EXPECT_EQ(player->GetLastError(), 1u);
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_FALSE(v->GetDecoder());
  EXPECT_TRUE(ConsoleFlags() & 0x20);
  lib.readErrorAt = 0;
  player->Retry();
  ASSERT_TRUE(v->GetDecoder());
  EXPECT_EQ(lib.gotos, std::vector<long>{5});
  EXPECT_EQ(player->GetLastError(), 0u);
  v->Update(kStep);
  EXPECT_EQ(v->GetDecoder()->FrameNumber(), 6);
}

// A missing file is reported, the video goes and the console's flag is
// cleared.
TEST_F(Movie_KTest, MissingFileGoes) {
  player->Play("VIDEOS\\NTSC\\missing", 0);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FALSE(ConsoleFlags() & 0x20);
  EXPECT_TRUE(objects->ConsoleSaid("missing"));
}

// GetMovie finds by name from the newest, or the newest playing one.
TEST_F(Movie_KTest, GetMovieFindsTheNewest) {
  player->Play("VIDEOS\\First", 0);
  player->Play("VIDEOS\\Second", 0);
  EXPECT_EQ(Video(), Video("Second"));
  EXPECT_NE(Video("First"), nullptr);
  Video("Second")->Stop(false);
  EXPECT_EQ(Video(), Video("First"));
  EXPECT_EQ(Video("Second"), nullptr);
}

// The caution video by language and video standard.
TEST_F(Movie_KTest, CautionVideoByLanguageAndStandard) {
  struct Case {
    int language;
    uint32_t platformFlags;
    const char* file;
  } cases[] = {
      {1, 0, "VIDEOS/NTSC/Caution_US.BIK"}, {1, 0x80, "VIDEOS/PAL/Caution_UK.BIK"},
      {2, 0, "VIDEOS/NTSC/Caution_FR.BIK"}, {0, 0x80, "VIDEOS/PAL/Caution_JP.BIK"},
  };
  const uint32_t saved = gData.PlatformFlags;
  for (const Case& c : cases) {
    lib.opened.clear();
    SetLanguage(c.language, 0, 0, 1);
    gData.PlatformFlags = c.platformFlags;
    EXPECT_TRUE(ConsoleSink_K::Get().InterpCommand("PlayCautionMovie"));
    ASSERT_EQ(lib.opened.size(), 1u);
    // The disc's names have no case.
    std::string opened = lib.opened[0], file = c.file;
    for (char& ch : opened) ch = ch == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : file) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(opened.find(file), std::string::npos) << opened;
    player->Shut();
  }
  gData.PlatformFlags = saved;
}

// Where the picture and its bars go: a 4:3 video on a 16:9 screen is
// pillarboxed, a 16:9 video on a 4:3 screen letterboxed.
TEST_F(Movie_KTest, RectanglesByAspect) {
  struct Case {
    long width, height;
    float screen;
    float picture[4], borders[8];
  } cases[] = {
      {640, 480, 16.0f / 9.0f, {80, 0, 560, 480}, {0, 0, 559, 0, 80, 480, 640, 480}},
      {64, 36, 4.0f / 3.0f, {0, 60, 640, 420}, {0, 0, 0, 419, 640, 60, 640, 480}},
      {640, 480, 4.0f / 3.0f, {0, 0, 640, 480}, {0, 0, 0, 479, 640, 0, 640, 480}},
  };
  const float savedScreen = Renderer_K::ScreenRatio, savedPixel = Renderer_K::PixelRatio;
  Renderer_K::PixelRatio = 1.0f;
  for (const Case& c : cases) {
    lib.width = c.width;
    lib.height = c.height;
    Renderer_K::ScreenRatio = c.screen;
    player->Play("STRAP", 0);
    MovieManipulator_K* v = Video();
    ASSERT_TRUE(v);
    v->ComputeRects(0, 0, 640, 480);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(v->GetPictureRect()[i], c.picture[i], 1e-3) << c.width << " " << i;
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(v->GetBorderRects()[i], c.borders[i], 1e-3) << c.width << " " << i;
    player->Shut();
  }
  Renderer_K::ScreenRatio = savedScreen;
  Renderer_K::PixelRatio = savedPixel;
}

}  // namespace movie_ktest
