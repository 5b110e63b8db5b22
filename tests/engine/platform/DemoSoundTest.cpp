// The demo disc's sounds played in-process through the headless mix: the
// fountain's fragment starts its looping hum on the fountain's node from the
// level's load, PLAYER01's idle animation plays a footstep at each step, the
// mix is not silent, and the hum is louder with the fountain near the
// listener than far from it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/platform/GCSoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/World_K.h"
#include "host/audio/Audio.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoParticles.h"
#include "tools/demodisc/DemoSounds.h"

namespace demosoundtest {

namespace {

class DemoSoundTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartDemo();
    RunUntilShown();
    fountain = NodeOf(DemoParticles::kFountainNode);
    ASSERT_NE(fountain, nullptr);
    sm = dynamic_cast<GCSoundManager_K*>(gData.SoundMgr);
    ASSERT_NE(sm, nullptr);
    hum = Sound_KHdl(gData.ClassMgr->GetObjectByName(Name_K(DemoSounds::kHum)));
    step = Sound_KHdl(gData.ClassMgr->GetObjectByName(Name_K(DemoSounds::kStep)));
    ASSERT_NE(hum.GetPtr(), nullptr);
    ASSERT_NE(step.GetPtr(), nullptr);
  }

  long TrackOf(const Sound_KHdl& s) const {
    for (long t = 0; t < SoundManager_K::kNbTracks; ++t)
      if (sm->GetTrack(t).active && sm->GetTrack(t).sound == s) return t;
    return -1;
  }
  Vec3f Listener() const {
    Node_K* cam = Node_KHdl(gData.MainRdr->GetViewport(0)->GetCamera()).GetPtr();
    return cam ? cam->GetWorldTranslation() : Vec3f(0, 0, 0);
  }
  // The loudness of the mix over n frames with the fountain at that distance
  // beside the listener.
  double RmsWithFountainAt(float distance, int frames) {
    host::audio::TakeOutput();
    for (int f = 0; f < frames; ++f) {
      fountain->SetFromWorldTrans(Listener() + Vec3f(distance, 0, 0));
      fountain->Changed();
      _CoreMainLoop();
    }
    const std::vector<int16_t> out = host::audio::TakeOutput();
    double e = 0;
    for (int16_t s : out) e += double(s) * s;
    return out.empty() ? 0.0 : std::sqrt(e / double(out.size()));
  }

  Node_K* fountain = nullptr;
  GCSoundManager_K* sm = nullptr;
  Sound_KHdl hum, step;
};

TEST_F(DemoSoundTest, TheFountainHumsThePlayerStepsAndTheMixIsHeard) {
  // Frames of 1/60 s, as the console's fixed frames make them.
  gData.FixedFrames = 1.0f;
  gData.LastTime = 0;
  bool stepped = false;
  host::audio::TakeOutput();
  for (int f = 0; f < 150; ++f) {
    _CoreMainLoop();
    stepped = stepped || TrackOf(step) >= 0;
  }
  const long t = TrackOf(hum);
  ASSERT_GE(t, 0) << sm->GetUsedTrackString();
  EXPECT_EQ(sm->GetTrack(t).node.GetPtr(), fountain);
  EXPECT_TRUE(sm->GetTrack(t).flags & Track_K::TF_LOOPING);
  EXPECT_TRUE(stepped) << "no footstep in 2.5 s of the idle animation";
  const std::vector<int16_t> out = host::audio::TakeOutput();
  ASSERT_FALSE(out.empty());
  long loud = 0;
  for (int16_t s : out) loud += std::abs(s) > 20;
  EXPECT_GT(loud, static_cast<long>(out.size() / 4)) << "the mix is all but silent";
}

TEST_F(DemoSoundTest, TheHumIsLouderNearTheFountain) {
  const double nearRms = RmsWithFountainAt(1.5f, 60);
  const double farRms = RmsWithFountainAt(18.0f, 60);
  EXPECT_GT(nearRms, 2.0 * farRms) << nearRms << " vs " << farRms;
  EXPECT_GT(nearRms, 500.0);
}

}  // namespace

}  // namespace demosoundtest
