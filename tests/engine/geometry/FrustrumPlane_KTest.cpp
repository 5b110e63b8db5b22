/*
 * Checks how spheres are culled against a view frustum and what the frustum keeps once it is
 * built. The identity view lets one table drive both the world-space and the view-space test,
 * which must agree on acceptance although the world test reports a crossed far plane with the side
 * bit. The matrix form is checked separately, because it moves and scales the sphere before
 * testing it. The last test turns the camera and compares the stored view normals with the world
 * ones.
 */
#include "engine/geometry/FrustrumPlane_K.h"

#include <gtest/gtest.h>

#include "tests/support/GeometryTestUtil.h"

namespace frustrumplane_ktest {

namespace {

using namespace geomtest;

// 90 degrees wide and high, near 2, far 10, the eye at the origin looking
// along +z: world and view space are the same.
FrustrumPlane_K Frustum() {
  Mat4x4 identity;
  identity.SetIdentity();
  FrustrumPlane_K f;
  f.BuildFrustrum(identity, {0, 0, 0}, 1, 1, 2, 10);
  return f;
}

constexpr unsigned long N = FRUSTRUM_NEAR_CROSSED, S = FRUSTRUM_SIDE_CROSSED, F = FRUSTRUM_FAR_CROSSED;

TEST(SphereVsFrustrumTest, WorldAndViewTestsAgreeOnRejectionAndDifferOnlyInTheFarBit) {
  const FrustrumPlane_K f = Frustum();
  struct Case {
    const char* what;
    Vec3f c;
    float r;
    bool inside;
    unsigned long world, view;
  };
  // The left side is the plane x = -z, so the centre (-4.8, 0, 5) lies 0.2 / sqrt(2), about 0.14,
  // inside it and a radius of 0.5 crosses; (-6, 0, 5) lies 0.71 outside and is rejected.
  const Case cases[] = {
      {"wholly inside", {0, 0, 5}, 0.5f, true, 0, 0},
      {"across near", {0, 0, 2.2f}, 0.5f, true, N, N},
      {"touching near from outside", {0, 0, 1.5f}, 0.5f, true, N, N},
      {"nearer than near", {0, 0, 1.4f}, 0.5f, false, 0, 0},
      {"across far", {0, 0, 9.8f}, 0.5f, true, S, F},
      {"touching far from outside", {0, 0, 10.5f}, 0.5f, true, S, F},
      {"beyond far", {0, 0, 10.6f}, 0.5f, false, 0, 0},
      {"across the left side", {-4.8f, 0, 5}, 0.5f, true, S, S},
      {"left of the left side", {-6, 0, 5}, 0.5f, false, 0, 0},
      {"across everything", {0, 0, 5}, 6, true, N | S, N | S | F},
  };
  for (const Case& c : cases) {
    const Sphere_K s(c.c, c.r);
    // Both words start with stray bits, so a test that only ORs into its flags would fail the
    // comparisons below.
    unsigned long world = 0xF0, view = 0xF0;
    EXPECT_EQ(WSphereVsFrustrum(f, s, world), c.inside) << c.what;
    EXPECT_EQ(SphereVsFrustrum(f, s, view), c.inside) << c.what;
    if (c.inside) {
      EXPECT_EQ(world, c.world) << c.what;
      EXPECT_EQ(view, c.view) << c.what;
    } else {
      EXPECT_EQ(view, 0ul) << c.what;  // always starts cleared
    }
  }
  // The world test stops at the first plane that rejects, keeping the bits
  // set so far: across the left side (0), beyond the right (2).
  unsigned long flags = 0;
  // The centre lies on the left plane, which sets S, and 1.41 beyond the right one, more than the
  // radius of 1.
  EXPECT_FALSE(WSphereVsFrustrum(f, Sphere_K({1, 0, -1}, 1), flags));
  EXPECT_EQ(flags, S);
}

TEST(SphereVsFrustrumTest, TheMatrixFormTakesTheSphereIntoViewAndKeepsTheFlagsWhenRejected) {
  const FrustrumPlane_K f = Frustum();
  Mat4x4 M;
  M.SetIdentity();
  M.SetRow(3, 10, 0, 0, 1);  // the model-view moves x by 10
  ClipSphere_K out;
  out.flags = 0x40;
  // The scale 2 applies to the radius only: 0.25 becomes 0.5, and 9.8 + 0.5 passes the far plane
  // at 10.
  ASSERT_TRUE(SphereVsFrustrum(f, M, Sphere_K({-10, 0, 9.8f}, 0.25f), out, 2));
  ExpectNear(out.center, {0, 0, 9.8f}, 1e-6f);
  EXPECT_EQ(out.radius, 0.5f);
  EXPECT_EQ(out.flags, F);
  out.flags = 0x40;
  // A rejected sphere still has its view centre written; just the flags stay as they were.
  EXPECT_FALSE(SphereVsFrustrum(f, M, Sphere_K({-10, 0, 12}, 0.25f), out, 2));
  EXPECT_EQ(out.flags, 0x40u);
  ExpectNear(out.center, {0, 0, 12}, 1e-6f);
}

TEST(FrustrumPlane_KTest, KeepsTheViewSideNormalsByComponentAndTheNearAndFarDistances) {
  Mat4x4 turn;
  Quat(0, std::sin(0.4f), 0, std::cos(0.4f)).GetMatrix(turn);
  FrustrumPlane_K f;
  f.BuildFrustrum(turn, {3, 1, 2}, 1, 0.5f, 0.5f, 40);
  EXPECT_EQ(f.GetNear(), 0.5f);
  EXPECT_EQ(f.GetFar(), 40.0f);
  for (int i = 0; i < 4; ++i) {
    ExpectNear({f.sideX[i], f.sideY[i], f.sideZ[i]}, f.GetCameraNormal(i), 0);
    ExpectNear(turn.RotateVector(f.GetCameraNormal(i)), f.GetNormal(i), 1e-6f);
  }
  f.BuildPlane({3, 1, 2}, 0.5f, 25);
  EXPECT_EQ(f.GetFar(), 25.0f);
}

}  // namespace

}  // namespace frustrumplane_ktest
