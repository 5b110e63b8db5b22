// The demo disc's streams played in-process through the headless mix: the
// looping chord wraps without a silent gap, and the dialogue line of the
// voice language's big file (opened by the start-up's language) plays and
// ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/platform/GCSoundManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "host/audio/Audio.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoStreams.h"

namespace demostreamstest {

namespace {

class DemoStreamsTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartDemo();
    RunUntilShown();
    sm = dynamic_cast<GCSoundManager_K*>(gData.SoundMgr);
    ASSERT_NE(sm, nullptr);
    // Only the streams are heard: the level's hum and steps are muted, and
    // those it starts later (a mask mutes only what plays when it is set)
    // sound at the effects' volume, 0.
    sm->SetMuteState(SoundManager_K::MUTE_ONE_SHOT | SoundManager_K::MUTE_LOOPING);
    sm->SetSfxVol(0.0f);
    gData.FixedFrames = 1.0f;
    gData.LastTime = 0;
  }
  GCSoundManager_K* sm = nullptr;
};

// The longest run of silent frames between two sounds on either side.
std::size_t LongestGap(const std::vector<int16_t>& out) {
  std::size_t worst = 0;
  for (int side = 0; side < 2; ++side) {
    std::size_t run = 0;
    bool started = false;
    for (std::size_t i = static_cast<std::size_t>(side); i < out.size(); i += 2) {
      if (std::abs(out[i]) > 8) {
        if (started && run > worst) worst = run;
        started = true;
        run = 0;
      } else {
        ++run;
      }
    }
  }
  return worst;
}

}  // namespace

TEST_F(DemoStreamsTest, TheChordLoopsWithoutAGap) {
  sm->PlayMusic(DemoStreams::kMusic, GCSndStream_K::PLAY_LOOP, 0.0f, 0.0f);
  ASSERT_TRUE(sm->IsMusicPlaying());
  host::audio::TakeOutput();
  for (int f = 0; f < 150; ++f) _CoreMainLoop();  // 2.5 s: the loop wraps twice
  EXPECT_TRUE(sm->IsMusicPlaying());
  const std::vector<int16_t> out = host::audio::TakeOutput();
  ASSERT_GT(out.size(), 2u * 32000);
  EXPECT_LT(LongestGap(out), 8u);
}

TEST_F(DemoStreamsTest, TheFirstLinePlaysAndEnds) {
  // The game's language choice opens the voice language's file; this
  // program has no game layer, so the test opens it as that choice does.
  sm->OpenStreamBF("\\MUSIC\\DIALOG\\01");
  for (int f = 0; f < 3; ++f) _CoreMainLoop();
  EXPECT_NEAR(sm->GetStreamSoundDuration(DemoStreams::kLine1), DemoStreams::kLine1Seconds, 0.01);
  const long t = sm->PlayStreamSound(DemoStreams::kLine1, 0x3, Node_KHdl(), nullptr, ABC_AgentHdl(), 0);
  ASSERT_GE(t, 0);
  int frames = 0;
  while (sm->GetTrack(t).active && frames < 120) {
    _CoreMainLoop();
    ++frames;
  }
  EXPECT_FALSE(sm->GetTrack(t).active);
  EXPECT_GT(frames, 30);  // 0.6 s at 60 frames a second, and its loading
  EXPECT_FALSE(sm->IsAnyStreamPlaying());
}

}  // namespace demostreamstest
