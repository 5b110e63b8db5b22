/*
 * Checks how a track of distances and colour drives an omni light. The fixture gives the light an
 * effective colour that does not match its colour and intensity, so a recomputation shows. One
 * test plays distances alone and expects that value to survive; the other plays a colour and
 * expects it to be replaced.
 */
#include "engine/animation/AnimationOmni_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/Omni_K.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/RtcTrackWriter.h"

namespace animationomni_ktest {

namespace {

// Both 1.5 and 6.0 are whole multiples of 1/4096, so exact comparison works; values must stay
// below 8 to fit 16 bits.
int16_t Fix(float v) { return static_cast<int16_t>(std::lround(v * 4096.0f)); }

class AnimationOmni_KTest : public ::testing::Test {
 protected:
  AnimationOmni_KTest() {
    scene.cm().RegisterClass("Omni_K", "Object_K", Omni_K::NewObject);
    const BaseObject_KHdl h = scene.cm().NewObject(Name_K("Omni_K"), Name_K("lamp"));
    ObjectSystemScope::Roots().push_back(h);
    omni = dynamic_cast<Omni_K*>(scene.cm().GetPtr(h));
    // An effective colour that Changed would recompute.
    omni->color = Vec3f(2, 2, 2);
    omni->intensity = 0.5f;
    omni->effective = Vec3f(1, 1, 1);
  }
  // The byte buffer dies when this returns, so the returned track must not depend on it.
  AnimationOmni_K Load(const RtcOmniTrack& w) {
    std::vector<uint8_t> bytes;
    AppendRtcOmniTrack(bytes, w);
    AnimationOmni_K track;
    void* cursor = bytes.data();
    scene.cm().SetLoadLimit(bytes.data() + bytes.size());
    // An ASSERT cannot be used here, as it needs a function that returns void.
    EXPECT_TRUE(track.Load(&cursor, "INTRO_RTC.TRTC"));
    scene.cm().SetLoadLimit(nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(cursor) - bytes.data(), static_cast<long>(bytes.size()));
    return track;
  }
  SceneScope scene;
  Omni_K* omni = nullptr;
};

TEST_F(AnimationOmni_KTest, DistancesAloneNeverRecomputeTheColour) {
  RtcOmniTrack w;
  w.start = {0, {{0, Fix(1.5f), 0, 0}}};
  w.end = {0, {{0, Fix(6.0f), 0, 0}}};
  AnimationOmni_K track = Load(w);
  track.UpdateFrame(1.0f, omni);
  EXPECT_EQ(omni->start, 1.5f);
  EXPECT_EQ(omni->end, 6.0f);
  EXPECT_EQ(omni->GetBSphere().radius, 6.0f) << "the reach is the bounding radius";
  // A recomputation would have given 0.5 in each component: 2 held to 1, times the intensity 0.5.
  EXPECT_EQ(omni->effective, Vec3f(1, 1, 1));
}

TEST_F(AnimationOmni_KTest, AColourTrackSetsTheColourAndRecomputesIt) {
  RtcOmniTrack w;
  w.name = Name_K("LAMP").id;
  w.nodeIndex = 4;
  KeyVec3fCompRecord red{0, {Fix(1.5f), Fix(0.5f), 0}, {}, {}};
  w.color = {0, {red}};
  AnimationOmni_K track = Load(w);
  EXPECT_EQ(track.name, Name_K("LAMP"));
  EXPECT_EQ(track.nodeIndex, 4);
  track.UpdateFrame(0.0f, omni);
  EXPECT_EQ(omni->color, Vec3f(1.5f, 0.5f, 0));
  EXPECT_EQ(omni->effective, Vec3f(0.5f, 0.25f, 0)) << "each component held to 1, times the intensity";
  // The track has no distance keys, so start and end keep the values the light already had.
  EXPECT_EQ(omni->start, 0.0f);
  EXPECT_EQ(omni->end, 1.0f);
}

}  // namespace

}  // namespace animationomni_ktest
