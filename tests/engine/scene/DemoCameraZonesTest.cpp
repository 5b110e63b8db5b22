// The demo disc's camera zone, read through the big-file reader with the
// level: the world finds it under the player's ground and it yields a camera.
#include <gtest/gtest.h>

#include "engine/scene/CameraZone_K.h"
#include "tests/support/WorldLoading.h"
#include "tools/demodisc/DemoCameraZones.h"
#include "tools/demodisc/DemoLevel.h"

namespace democamerazonestest {

namespace {

class DemoCameraZonesTest : public WorldLoadingFixture {
 protected:
  void SetUp() override {
    WorldLoadingFixture::SetUp();
    scope->cm().RegisterClass("SplineZone_K", "Object_K", SplineZone_K::NewObject);
    scope->cm().RegisterClass("CameraZone_K", "SplineZone_K", CameraZone_K::NewObject);
  }
};

TEST_F(DemoCameraZonesTest, TheWorldFindsTheDiscsZoneAndItYieldsACamera) {
  LoadFile(DemoLevel::kBigFile, DemoLevel::BuildBigFile());
  World_K* world = WorldNamed(DemoLevel::kWorld);
  ASSERT_NE(world, nullptr);
  ASSERT_EQ(world->GetNbCameraZones(), 1);
  EXPECT_FALSE(Said("refused"));
  struct Case {
    Vec3f pos;
    long zone;
    float farClip;
  } cases[] = {
      {{-60, 0, 10}, 0, 150.0f},  // west: from behind
      {{60, 0, 10}, 2, 200.0f},   // east: from the side
      {{0, 0, -20}, 1, -1.0f},    // the middle blends the two
  };
  for (const Case& c : cases) {
    CameraZoneData_K data;
    ASSERT_TRUE(world->GetCameraZone(c.pos, data, -1)) << c.pos.x;
    EXPECT_EQ(data.index, c.zone) << c.pos.x;
    CameraZone_K* zone = data.zone.GetPtr();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetName(), Name_K(DemoCameraZones::kCameraZone));
    CameraZoneInterpolData_K out;
    const Vec3f lookAt = c.pos + Vec3f(0, 1, 0);
    ASSERT_TRUE(zone->GetCameraZoneInterpol(c.pos, lookAt, data, out)) << c.pos.x;
    EXPECT_EQ(out.flag, 1);
    EXPECT_TRUE(out.target == lookAt);
    EXPECT_GT(out.position.y, lookAt.y);
    if (c.farClip > 0) {
      EXPECT_FLOAT_EQ(out.farClip, c.farClip);
    } else {
      EXPECT_GT(out.farClip, 150.0f);
      EXPECT_LT(out.farClip, 200.0f);
    }
  }
  CameraZoneData_K data;
  EXPECT_FALSE(world->GetCameraZone({300, 0, 0}, data, -1)) << "off the level";
  Sphere_K sphere{{0, 0, 0}, 0};
  EXPECT_FALSE(world->GetCameraZoneSphere(sphere).IsNull());
  EXPECT_FLOAT_EQ(sphere.radius, 150.0f);
}

}  // namespace

}  // namespace democamerazonestest
