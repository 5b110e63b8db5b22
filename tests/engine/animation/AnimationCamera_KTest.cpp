/*
 * Builds one camera track in memory, loads it through the engine's reader and checks what playing
 * it writes into a live camera. The load must stop exactly at the end of the written bytes. The
 * track is then played at the late time first and the early time second, so an evaluation that
 * relied on time moving forward would fail here.
 */
#include "engine/animation/AnimationCamera_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/Camera_K.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/RtcTrackWriter.h"

namespace animationcamera_ktest {

namespace {

// Keys hold values in steps of 1/4096: 0.1 becomes 409.6, is stored as 410 and reads back as about
// 0.1001, which is why the comparisons allow 1e-3.
int16_t Fix(float v) { return static_cast<int16_t>(std::lround(v * 4096.0f)); }

TEST(AnimationCamera_KTest, UpdateFrameDrivesTheCameraAtAnyTime) {
  SceneScope scene;
  scene.cm().RegisterClass("Camera_K", "Object_K", Camera_K::NewObject);
  const BaseObject_KHdl h = scene.cm().NewObject(Name_K("Camera_K"), Name_K("cam"));
  ObjectSystemScope::Roots().push_back(h);
  Camera_K* camera = Camera_KHdl(h).GetPtr();
  ASSERT_NE(camera, nullptr);

  // Roll, field of view, far and near clip in their stream order, each with
  // its own values at times 1 and 5; the near clip is 0 at time 5.
  RtcCameraTrack w;
  w.name = Name_K("CAM01").id;
  w.nodeIndex = 3;
  w.roll = {0, {{1, Fix(0.1f), 0, 0}, {5, Fix(0.5f), 0, 0}}};
  w.fov = {0, {{1, Fix(0.7f), 0, 0}, {5, Fix(1.2f), 0, 0}}};
  // Far clip keys go in as whole units, not through Fix: 500 * 4096 would not fit the 16-bit key.
  w.farClip = {0, {{1, 100, 0, 0}, {5, 500, 0, 0}}};
  w.nearClip = {0, {{1, Fix(0.25f), 0, 0}, {5, 0, 0, 0}}};
  std::vector<uint8_t> bytes;
  AppendRtcCameraTrack(bytes, w);
  AnimationCamera_K track;
  void* cursor = bytes.data();
  scene.cm().SetLoadLimit(bytes.data() + bytes.size());
  ASSERT_TRUE(track.Load(&cursor, "INTRO_RTC.TRTC"));
  scene.cm().SetLoadLimit(nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(cursor) - bytes.data(), static_cast<long>(bytes.size()));
  EXPECT_EQ(track.name, Name_K("CAM01"));
  EXPECT_EQ(track.nodeIndex, 3);

  track.UpdateFrame(5.0f, camera);
  EXPECT_NEAR(camera->GetRoll(), 0.5f, 1e-3f);
  EXPECT_NEAR(camera->GetFov(), 1.2f, 1e-3f);
  EXPECT_EQ(camera->GetFarClip(), 500.0f);
  EXPECT_EQ(camera->GetOccludedFarClip(), 500.0f);
  EXPECT_NEAR(camera->GetNearClip(), 0.1f, 1e-6f) << "a near clip of 0 is not taken";
  track.UpdateFrame(1.0f, camera);
  EXPECT_NEAR(camera->GetRoll(), 0.1f, 1e-3f) << "searched from the start";
  EXPECT_NEAR(camera->GetFov(), 0.7f, 1e-3f);
  EXPECT_EQ(camera->GetFarClip(), 100.0f);
  EXPECT_NEAR(camera->GetNearClip(), 0.25f, 1e-3f);
}

}  // namespace

}  // namespace animationcamera_ktest
