/*
 * Builds a small scene with one camera on a root node, drives it through its setters and an
 * update, and compares the resulting matrices, planes and flags with values worked out by hand.
 * Camera tests go through CameraScene, which owns the object system and places the camera, while
 * the frustum tests make their planes directly with MakeFrustum, whose rotation World reuses to
 * carry camera-space points into the world. Matrices here use rows: row 0 is right, row 1 up, row
 * 2 forward and row 3 the position. Some tests switch process-wide state, the exception echo, the
 * load limit or the program flags, and put it back before they end.
 */
#include "engine/scene/Camera_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "tests/support/SceneScope.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CameraRecordWriter.h"

namespace camera_ktest {

namespace {

// Determinant of the upper 3x3 part, expanded along the first row; the translation row is ignored.
// A result of +1 rules out a mirrored basis, which would give -1, and a uniformly scaled one.
float Det3(const Mat4x4& m) {
  return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
         m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
         m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

Vec3f Sub(const Vec3f& a, const Vec3f& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vec3f& a, const Vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Divides by the length without a check, so a zero vector gives NaN. Callers pass distinct eye and
// target points; the coincident case compares against VEC3F_FRONT instead.
Vec3f Unit(const Vec3f& v) {
  const float n = std::sqrt(Dot(v, v));
  return {v.x / n, v.y / n, v.z / n};
}

void ExpectNear(const Vec3f& a, const Vec3f& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The scene member is declared first, so it is built before the constructor body uses it. The
// camera and node pointers are plain and own nothing; they are valid while the scene lives.
struct CameraScene {
  CameraScene() {
    // The class has to be known to the manager before NewObject can build one by name. The handle
    // then goes into the roots, the list from which a handle collection decides what to keep.
    scene.cm().RegisterClass("Camera_K", "Object_K", Camera_K::NewObject);
    const BaseObject_KHdl h = scene.cm().NewObject(Name_K("Camera_K"), Name_K("cam"));
    ObjectSystemScope::Roots().push_back(h);
    camera = Camera_KHdl(h).GetPtr();
    node = scene.NewNode("camNode");
    node->SetObject(camera);
  }
  // Places the camera node at eye (a root: its world is its local transform) and updates it.
  void LookFrom(const Vec3f& eye, const Vec3f& target) {
    // The order matters: the translation is marked as changed and InitNode brings the node's world
    // matrix up to date before UpdateObject reads the eye position from it. The target is set
    // before the update because the update is what builds the view.
    node->SetTranslation(eye);
    node->Changed();
    node->InitNode(false);
    camera->SetTarget(target);
    camera->UpdateObject(node, nullptr);
  }
  SceneScope scene;
  Camera_K* camera = nullptr;
  Node_K* node = nullptr;
};

}  // namespace

TEST(Camera_KTest, ConstructionGivesTheCameraDefaults) {
  CameraScene s;
  Camera_K& c = *s.camera;
  EXPECT_EQ(c.GetType(), OBJ_TYPE_CAMERA);
  // Masking first means that the three bits of 0x4C must all be set, while other flag bits may
  // have any value.
  EXPECT_EQ(c.GetFlags() & 0x4C, 0x4Cu);
  EXPECT_FLOAT_EQ(c.GetNearClip(), 0.1f);
  EXPECT_FLOAT_EQ(c.GetFarClip(), 60.0f);
  // The angle is in radians: 0.872665 is 50 degrees.
  EXPECT_FLOAT_EQ(c.GetFov(), 0.872665f);
  ExpectNear(c.GetTarget(), {0, 0, 3});
  EXPECT_EQ(c.GetVisibleCells().GetSize(), 2);
  // Compared with zero rather than one, so GetBit may return the raw mask of the bit.
  EXPECT_NE(c.GetVisibleCells().GetBit(1), 0u);
}

TEST(Camera_KTest, SettersReportRefusedValuesAndStoreThemAnyway) {
  // Each row pairs a setter with its getter through member pointers, so one loop can check the
  // report and the stored value for every property.
  struct Case {
    void (Camera_K::*set)(float);
    float (Camera_K::*get)() const;
    float value;
    const char* message;  // null: accepted without a report
  };
  // The field of view limit is inclusive: 2.094395 radians is 120 degrees and is reported, while
  // 2.09, about 119.7 degrees, passes. Zero is reported as well as negative values, so the lower
  // bound is exclusive.
  const Case cases[] = {
      {&Camera_K::SetNearClip, &Camera_K::GetNearClip, 0.0f, "Invalid Near Value"},
      {&Camera_K::SetNearClip, &Camera_K::GetNearClip, -1.0f, "Invalid Near Value"},
      {&Camera_K::SetNearClip, &Camera_K::GetNearClip, 0.5f, nullptr},
      {&Camera_K::SetFov, &Camera_K::GetFov, 0.0f, "Invalid Fov Value"},
      {&Camera_K::SetFov, &Camera_K::GetFov, 2.2f, "Overflow 120 Degree Fov Value"},
      {&Camera_K::SetFov, &Camera_K::GetFov, 2.094395f, "Overflow 120 Degree Fov Value"},
      {&Camera_K::SetFov, &Camera_K::GetFov, 2.09f, nullptr},
      {&Camera_K::SetFarClip, &Camera_K::GetFarClip, 0.0f, "Invalid Far Value"},
      {&Camera_K::SetFarClip, &Camera_K::GetFarClip, 100.0f, nullptr},
      {&Camera_K::SetOccludedFarClip, &Camera_K::GetOccludedFarClip, -3.0f, "Invalid Occluded Far Value"},
      {&Camera_K::SetOccludedFarClip, &Camera_K::GetOccludedFarClip, 30.0f, nullptr},
      {&Camera_K::SetAverageGrayLevel, &Camera_K::GetAverageGrayLevel, 0.0f, "Invalid Average Gray Level Value"},
      {&Camera_K::SetWhiteLevel, &Camera_K::GetWhiteLevel, -0.5f, "Invalid White Level Value"},
      {&Camera_K::SetWhiteLevel, &Camera_K::GetWhiteLevel, 2.0f, nullptr},
  };
  CameraScene s;
  // The reports are expected here, so echoing is turned off for the loop and turned on again after
  // it. The log still counts and keeps the messages.
  ExceptionLog_K::SetEcho(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.message ? c.message : "accepted") << " " << c.value);
    // Emptied for each case, so a count of 1 means this call reported exactly once and the last
    // message cannot come from an earlier row.
    ExceptionLog_K::Clear();
    (s.camera->*c.set)(c.value);
    if (c.message) {
      EXPECT_EQ(ExceptionLog_K::Count(), 1);
      EXPECT_STREQ(ExceptionLog_K::LastMessage(), c.message);
    } else {
      EXPECT_EQ(ExceptionLog_K::Count(), 0);
    }
    // Runs for reported values too: a setter complains but does not clamp or reject, so -1 as near
    // clip reads back as -1.
    EXPECT_FLOAT_EQ((s.camera->*c.get)(), c.value);
  }
  ExceptionLog_K::SetEcho(true);
}

TEST(Camera_KTest, FarClipSetsTheOccludedAndFrustumFarsAndOccludedFarKeepsFar) {
  CameraScene s;
  // Setting far overwrites the other two distances. Whoever wants a shorter occluded far therefore
  // has to set it afterwards, as the next step does with 20.
  s.camera->SetFarClip(80.0f);
  EXPECT_FLOAT_EQ(s.camera->GetOccludedFarClip(), 80.0f);
  EXPECT_FLOAT_EQ(s.camera->GetFrustumFar(), 80.0f);
  // The reverse does not hold: a change of the occluded distance leaves both far and the frustum's
  // far at 80.
  s.camera->SetOccludedFarClip(20.0f);
  EXPECT_FLOAT_EQ(s.camera->GetFarClip(), 80.0f);
  EXPECT_FLOAT_EQ(s.camera->GetFrustumFar(), 80.0f);
  EXPECT_FLOAT_EQ(s.camera->GetOccludedFarClip(), 20.0f);
}

TEST(Camera_KTest, LookAtIsAProperRotationWhoseForwardAxisPointsAtTheTarget) {
  struct Case {
    Vec3f eye, target;
  };
  // The fifth row looks straight down and the fourth almost straight up. There the view direction
  // is parallel or nearly parallel to the world's up axis, so a right axis taken from their cross
  // product would vanish or lose precision.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 5}},      {{1, 2, 3}, {4, 2, -7}},    {{0, 10, 0}, {3, 0, 4}},
      {{-5, 1, 2}, {-5, 9, 2.5f}}, {{0, 0, 0}, {0, -8, 0}},    {{2, 2, 2}, {-1, 3, 2}},
  };
  CameraScene s;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target.x << " " << c.target.y << " " << c.target.z);
    s.LookFrom(c.eye, c.target);
    const Mat4x4& v = s.camera->GetViewMatrix();
    // A determinant of one, together with the axis checks below, catches a flipped right or up
    // axis that the forward row alone would not show.
    EXPECT_NEAR(Det3(v), 1.0f, 1e-4f);
    const Vec3f forward = Unit(Sub(c.target, c.eye));
    ExpectNear(v.GetRow3(2), forward);
    ExpectNear(s.camera->GetDir(), forward);
    // The right axis stays level and the up axis is not upside down.
    EXPECT_NEAR(v.m[0][1], 0.0f, 1e-4f);
    // The small negative tolerance is for the straight-down row, where the up axis lies level and
    // its y is zero give or take rounding.
    EXPECT_GE(v.m[1][1], -1e-4f);
    ExpectNear(v.GetRow3(3), c.eye);
    // The node takes the view as its world transform; the inverse undoes it.
    const Mat4x4& w = s.node->GetWorldMatrix();
    // Walks both matrices as 16 consecutive floats, so the translation row is compared along with
    // the axes.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR((&w.m[0][0])[i], (&v.m[0][0])[i], 1e-5f);
    // The camera has just replaced the node's world matrix, so both inverse flags must be raised;
    // otherwise a reader could go on using an inverse that belongs to the earlier placement.
    EXPECT_NE(s.node->GetFlag() & Node_K::NF_INV_STALE, 0u);
    EXPECT_NE(s.node->GetFlag() & Node_K::NF_INV_ROT_STALE, 0u);
    const Mat4x4& inv = s.camera->GetInverseViewMatrix(gData.MatrixBuffer->GetCurrentEntry());
    // In camera space the target lies on the forward axis at its distance from the eye. For eye
    // (1, 2, 3) and target (4, 2, -7) the offset is (3, 0, -10), so the result is (0, 0, 10.44).
    ExpectNear(inv.TransformPoint(c.target), {0, 0, std::sqrt(Dot(Sub(c.target, c.eye), Sub(c.target, c.eye)))});
    // The node's world rotation has to follow the view as well as its matrix, so turning the front
    // vector by it gives the same direction.
    ExpectNear(s.node->GetRotInWorld() * VEC3F_FRONT, forward);
  }
}

TEST(Camera_KTest, ATargetOnTheEyeLooksFront) {
  CameraScene s;
  // The offset is zero and has no direction to normalise. The camera must fall back to the front
  // vector and still produce a full rotation instead of NaN.
  s.LookFrom({3, 4, 5}, {3, 4, 5});
  ExpectNear(s.camera->GetDir(), VEC3F_FRONT);
  EXPECT_NEAR(Det3(s.camera->GetViewMatrix()), 1.0f, 1e-5f);
}

TEST(Camera_KTest, ATargetNodeDecidesTheTarget) {
  CameraScene s;
  Node_K* t = s.scene.NewNode("target");
  t->SetTranslation({10, 0, 0});
  t->Changed();
  // The target node needs its world position before the camera updates, because LookFrom
  // initialises the camera's node but not this one.
  t->InitNode(false);
  s.camera->SetTargetNode(t->GetNodeHdl());
  // The point given here, (0, 0, 100), is a decoy: the update replaces it with the target node's
  // position, so the camera ends up looking along +x instead of +z.
  s.LookFrom({0, 0, 0}, {0, 0, 100});
  ExpectNear(s.camera->GetTarget(), {10, 0, 0});
  ExpectNear(s.camera->GetDir(), {1, 0, 0});
}

TEST(Camera_KTest, RollTurnsTheRightAndUpAxesAboutTheViewAxis) {
  CameraScene s;
  // Set before LookFrom because roll enters when the update builds the view; it would not show in
  // a matrix already built.
  s.camera->SetRoll(0.5f);
  s.LookFrom({0, 0, 0}, {0, 0, 5});
  const Mat4x4& v = s.camera->GetViewMatrix();
  EXPECT_NEAR(Det3(v), 1.0f, 1e-5f);
  ExpectNear(v.GetRow3(2), {0, 0, 1});
  // Looking along +z, the unrolled axes are the world's x and y. A roll of 0.5 turns right to
  // about (0.878, 0.479, 0) and up to (-0.479, 0.878, 0), both within the plane across the view
  // axis.
  ExpectNear(v.GetRow3(0), {std::cos(0.5f), std::sin(0.5f), 0});
  ExpectNear(v.GetRow3(1), {-std::sin(0.5f), std::cos(0.5f), 0});
}

namespace {

// A frustum 90 degrees wide and high, from near 1 to far 10, looking from
// eye toward dir.
FrustrumPlane_K MakeFrustum(const Vec3f& eye, const Vec3f& dir, Mat4x4& rot) {
  // The direction is normalised first, and the rotation goes back to the caller through rot so
  // that World can use the very same axes.
  Camera_K::BuildViewRotation(Unit(dir), rot);
  FrustrumPlane_K f;
  // Half width and half height are both 1 at near distance 1, which makes 45 degrees to each side.
  // At depth z the section therefore reaches from -z to z in x and y.
  f.BuildFrustrum(rot, eye, 1.0f, 1.0f, 1.0f, 10.0f);
  return f;
}

// Point (x, y, z) of camera space in world space.
Vec3f World(const Mat4x4& rot, const Vec3f& eye, const Vec3f& local) {
  // RotateVector applies the axes without translation, so the eye is added by hand. With local (0,
  // 0, 5) this is the point five units ahead of the eye.
  const Vec3f r = rot.RotateVector(local);
  return {eye.x + r.x, eye.y + r.y, eye.z + r.z};
}

}  // namespace

TEST(FrustrumPlane_KTest, PointsInsideAreKeptAndEachPlaneRefusesThePointsBeyondIt) {
  struct Case {
    Vec3f local;  // in camera space
    int plane;    // the plane it lies beyond, -1 for inside
  };
  // The side planes stand at 4 for depth 4, so 3.9 is inside and 4.1 outside. Every outside point
  // is beyond a single plane, which lets the test name the plane that must refuse it.
  const Case cases[] = {
      {{0, 0, 5}, -1},     {{3.9f, 3.9f, 4}, -1}, {{-0.9f, 0.9f, 1.05f}, -1}, {{0, 0, 9.95f}, -1},
      {{-4.1f, 0, 4}, FrustrumPlane_K::LEFT},      {{0, 4.1f, 4}, FrustrumPlane_K::TOP},
      {{4.1f, 0, 4}, FrustrumPlane_K::RIGHT},      {{0, -4.1f, 4}, FrustrumPlane_K::BOTTOM},
      {{0, 0, 0.95f}, FrustrumPlane_K::NEAR_PLANE}, {{0, 0, 10.05f}, FrustrumPlane_K::FAR_PLANE},
  };
  const Vec3f eyes[] = {{0, 0, 0}, {5, -2, 7}};
  // The second view has an oblique direction and an eye away from the origin, so a plane distance
  // computed without the eye, or normals left unrotated, would fail there even if the first view
  // passed.
  const Vec3f dirs[] = {{0, 0, 1}, {1, -0.5f, 2}};
  for (int k = 0; k < 2; ++k) {
    Mat4x4 rot;
    const FrustrumPlane_K f = MakeFrustum(eyes[k], dirs[k], rot);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "view " << k << " point " << c.local.x << " " << c.local.y << " "
                                      << c.local.z);
      const Vec3f p = World(rot, eyes[k], c.local);
      EXPECT_EQ(f.IsInside(p), c.plane < 0);
      // Normals point into the volume: a point is beyond a plane when its dot product with the
      // normal is below the plane's distance. The comparison must hold for the expected plane and
      // fail for the other five.
      for (int i = 0; i < FrustrumPlane_K::NB_PLANES; ++i)
        EXPECT_EQ(Dot(f.GetNormal(i), p) < f.GetDist(i), i == c.plane) << "plane " << i;
    }
  }
}

TEST(FrustrumPlane_KTest, CornersLieOnTheNearAndFarSections) {
  Mat4x4 rot;
  const Vec3f eye{1, 2, 3};
  const FrustrumPlane_K f = MakeFrustum(eye, {0, 0, 1}, rot);
  // Corner 0 is the near one at left and top, eye + (-1, 1, 1). Corner 6 is the far one at right
  // and bottom, eye + (10, -10, 10), since the half size grows from 1 at near to 10 at far.
  ExpectNear(f.GetCorner(0), {0, 3, 4});
  ExpectNear(f.GetCorner(6), {11, -8, 13});
  // The far section sets the x and y bounds, 1 - 10 to 1 + 10 and 2 - 10 to 2 + 10, while z runs
  // from 3 + 1 to 3 + 10.
  ExpectNear(f.GetBBoxMin(), {-9, -8, 4});
  ExpectNear(f.GetBBoxMax(), {11, 12, 13});
}

TEST(BoxVsFrustrumAndFlagsTest, BoxesInsideCrossingAndOutside) {
  struct Case {
    Vec3f center;  // of a box of half size 0.5, in camera space (camera at the origin looking +z)
    float scale;
    bool visible;
    unsigned long flags;
  };
  // A box of half size 0.5 at (-5, 0, 5) spans x from -5.5 to -4.5 around the left plane, which is
  // at x = -5 there. At x = -7 it ends at -6.5, short of the plane's -5.5 at the box's far face,
  // so it is culled.
  const Case cases[] = {
      {{0, 0, 5}, 1, true, 0},
      {{-5, 0, 5}, 1, true, FRUSTRUM_SIDE_CROSSED},  // across the left plane
      {{0, 0, 10}, 1, true, FRUSTRUM_NEAR_FAR_CROSSED},
      {{0, 0, 1}, 1, true, FRUSTRUM_NEAR_FAR_CROSSED},
      {{-7, 0, 5}, 1, false, 0},
      {{0, 0, 12}, 1, false, 0},
      {{0, 0, -3}, 1, false, 0},
      // Scaled by 4 about its origin the box sits at z = 20, beyond far.
      {{0, 0, 5}, 4, false, 0},
      // Scaled by 0.5 a box at (-10, 0, 10) comes to (-5, 0, 5), across the left plane.
      {{-10, 0, 10}, 0.5f, true, FRUSTRUM_SIDE_CROSSED},
  };
  Mat4x4 rot;
  const FrustrumPlane_K f = MakeFrustum({0, 0, 0}, {0, 0, 1}, rot);
  Mat4x4 identity;
  identity.SetIdentity();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.center.x << " " << c.center.y << " " << c.center.z << " x" << c.scale);
    Box_K box{};
    // The box keeps its axes in the upper 3x3, its centre in the fourth column and its half sizes
    // in the fourth row. Zero initialisation leaves the off-diagonal terms at 0.
    for (int i = 0; i < 3; ++i) box.m[i][i] = 1.0f;
    box.m[0][3] = c.center.x;
    box.m[1][3] = c.center.y;
    box.m[2][3] = c.center.z;
    box.m[3][0] = box.m[3][1] = box.m[3][2] = 0.5f;
    // Starts with stray bits so that a visible result passes only if the function assigns the
    // flags instead of adding bits to what was there.
    unsigned long flags = 0xFF;
    EXPECT_EQ(BoxVsFrustrumAndFlags(f, identity, box, flags, c.scale), c.visible);
    // Flags are compared for visible boxes alone; the zeros in the culled rows are placeholders
    // and set no rule.
    if (c.visible) {
      EXPECT_EQ(flags, c.flags);
    }
  }
}

TEST(BoxVsFrustrumAndFlagsTest, TheBoxMatrixPlacesTheBox) {
  Mat4x4 rot;
  const FrustrumPlane_K f = MakeFrustum({0, 0, 0}, {0, 0, 1}, rot);
  Box_K box{};
  for (int i = 0; i < 3; ++i) box.m[i][i] = 1.0f;
  box.m[3][0] = box.m[3][1] = box.m[3][2] = 0.5f;
  Mat4x4 m;
  m.SetIdentity();
  unsigned long flags = 0;
  // With the identity the box spans z from -0.5 to 0.5, all of it before the near plane at 1.
  EXPECT_FALSE(BoxVsFrustrumAndFlags(f, m, box, flags, 1.0f));  // at the eye, before near
  // Row 3 is the translation, so the same box now spans z from 4.5 to 5.5 and touches no plane,
  // hence the zero flags.
  m.SetRow(3, 0, 0, 5, 1);
  EXPECT_TRUE(BoxVsFrustrumAndFlags(f, m, box, flags, 1.0f));
  EXPECT_EQ(flags, 0u);
}

TEST(SphereVsFrustrumNodeTest, TestsTheWorldSphereAndPreparesTheDrawForTheNode) {
  SceneScope scene;
  Node_K* node = scene.NewNode("thing");
  node->SetTranslation({1, 2, 9.8f});
  // Rotation, scale and translation are all non-trivial, so multiplying the node and view matrices
  // in the wrong order would give a visibly different product further down.
  node->SetRotation(Quat(0, std::sin(0.3f), 0, std::cos(0.3f)));
  node->SetScale(2);
  node->Changed();
  node->InitNode(false);
  Mat4x4 rot;
  const FrustrumPlane_K f = MakeFrustum({0, 0, 0}, {0, 0, 1}, rot);  // near 1, far 10
  DrawInfo_K info;
  info.viewMatrix.SetIdentity();
  info.viewMatrix.SetRow(3, 0, -1, 0.5f, 1);
  // Across the far plane only: the world test's side bit.
  node->GetWorldSphere() = Sphere_K({0, 0, 9.8f}, 0.5f);
  ASSERT_TRUE(SphereVsFrustrum(f, info, node));
  EXPECT_EQ(info.clipFlags, FRUSTRUM_SIDE_CROSSED);
  // The sphere centre goes through the view matrix alone: (0, 0, 9.8) plus the translation (0, -1,
  // 0.5). It is already in world space, so the node's own scale of 2 must not touch it, and the
  // radius stays 0.5.
  ExpectNear(info.clipSphere.center, {0, -1, 10.3f});
  EXPECT_EQ(info.clipSphere.radius, 0.5f);
  // The node's world matrix first, then the view.
  Mat4x4 expected;
  Mat4x4_Mul(expected, node->GetWorldMatrix(), info.viewMatrix);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(info.modelView.m[r][c], expected.m[r][c], 1e-6f) << r << c;
  // Outside, or without a sphere or a node: false with the flags cleared.
  node->GetWorldSphere() = Sphere_K({0, 0, 11}, 0.5f);
  // The sphere's nearest point is at z = 10.5, past the far plane at 10.
  EXPECT_FALSE(SphereVsFrustrum(f, info, node));
  // A negative radius stands for no sphere. The centre (0, 0, 5) is well inside, so the refusal
  // can come only from the radius.
  node->GetWorldSphere() = Sphere_K({0, 0, 5}, -1);
  EXPECT_FALSE(SphereVsFrustrum(f, info, node));
  EXPECT_EQ(info.clipFlags, 0u);
  EXPECT_FALSE(SphereVsFrustrum(f, info, nullptr));
}

TEST(Camera_KTest, GroundOutlineStartsAndEndsAtTheEye) {
  CameraScene s;
  struct Case {
    Vec3f target;
    long points;
  };
  // The eye is at height 1. A level view gives 4 points; a tilt of 4 down or up over 10 gives 6.
  // Both counts include the eye twice, at the start and at the end.
  const Case cases[] = {{{0, 1, 10}, 4}, {{0, -3, 10}, 6}, {{0, 5, 10}, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.y);
    s.LookFrom({0, 1, 0}, c.target);
    Mat4x4 rot = s.camera->GetViewMatrix();
    // BuildFrustrum takes the eye separately, so the position is removed from the copied view and
    // a pure rotation remains.
    rot.SetRow(3, 0, 0, 0, 1);
    s.camera->GetFrustrum().BuildFrustrum(rot, s.camera->GetEye(), 0.5f, 0.4f, 1.0f, 20.0f);
    Frustrum2D_K out;
    s.camera->GetFrustrum2D(out);
    // An assertion, because the checks below index the last point through nbPts.
    ASSERT_EQ(out.nbPts, c.points);
    // The outline is flat, so the eye at (0, 1, 0) appears as (0, 0) with its height dropped.
    EXPECT_FLOAT_EQ(out.pts[0].x, 0.0f);
    EXPECT_FLOAT_EQ(out.pts[0].y, 0.0f);
    EXPECT_FLOAT_EQ(out.pts[out.nbPts - 1].x, out.pts[0].x);
    EXPECT_FLOAT_EQ(out.pts[out.nbPts - 1].y, out.pts[0].y);
    // The outline winds one way whichever way the camera tilts.
    float area = 0;
    // Sums the cross products of neighbouring points, twice the signed area. Stopping one short is
    // enough because the last point repeats the first and so closes the loop.
    for (long i = 0; i + 1 < out.nbPts; ++i)
      area += out.pts[i].x * out.pts[i + 1].y - out.pts[i + 1].x * out.pts[i].y;
    EXPECT_LT(area, 0.0f);
  }
}

TEST(Camera_KTest, NoOcclusionLeavesOnlyBitOneOfTheVisibleCells) {
  CameraScene s;
  Camera_K& c = *s.camera;
  // The accessor is const, so the cast is needed to dirty bit 0. Bit 1 is already set by
  // construction; NoOcclusion has to clear the first and keep the second.
  const_cast<BitArray_K&>(c.GetVisibleCells()).SetBit(0);
  c.NoOcclusion();
  EXPECT_EQ(c.GetVisibleCells().GetBit(0), 0u);
  EXPECT_NE(c.GetVisibleCells().GetBit(1), 0u);
  EXPECT_EQ(c.IsOccluded(), 0);
  EXPECT_TRUE(c.GetOccluder().IsNull());
  DrawInfo_K info;
  // Primed with 1 to show that GetOccluded writes its answer even when nothing is occluded.
  info.occluded = 1;
  c.GetOccluded(info);
  EXPECT_EQ(info.occluded, 0);
  EXPECT_TRUE(info.occluder.IsNull());
}

TEST(Camera_KTest, OcclusionWithoutItsDebugBitOrAnOccluderSetsNoOccluder) {
  CameraScene s;
  s.scene.cm().RegisterClass("Occluder_K", "Object_K", NewObjectOf<Occluder_K>);
  const BaseObject_KHdl occ = s.scene.cm().NewObject(Name_K("Occluder_K"), Name_K("occ"));
  ObjectSystemScope::Roots().push_back(occ);
  // The program flags are global, so they are saved here and restored after the loop. The checks
  // inside are non-fatal, so a failure still reaches the restore.
  const uint32_t flags = gData.ProgramFlags;
  for (uint32_t bit : {0u, static_cast<uint32_t>(PF_OCCLUSION)}) {
    gData.ProgramFlags = bit;
    // A valid occluder is passed, yet none is adopted with either flag value, and the occluded far
    // stays at the default 60.
    s.camera->DoOcclusion(occ);
    EXPECT_TRUE(s.camera->GetOccluder().IsNull());
    EXPECT_FLOAT_EQ(s.camera->GetOccludedFarClip(), 60.0f);
    s.camera->DoOcclusion(Occluder_KHdl());
    EXPECT_TRUE(s.camera->GetOccluder().IsNull());
    EXPECT_GE(s.camera->GetVisibleCells().GetSize(), 2);
  }
  gData.ProgramFlags = flags;
}

TEST(OccludedFrustum_KTest, CrossingsOfTheClosedOutlineAreSortedAndAVertexCountsOnce) {
  OccludedFrustum_K f;
  // A diamond around the origin: its closing edge runs from (0, -2) back to (2, 0).
  for (const Vec2f p : {Vec2f{2, 0}, Vec2f{0, 2}, Vec2f{-2, 0}, Vec2f{0, -2}}) f.pts[f.nbPts++] = p;
  Float2DArray_K out;
  // The edge from (2, 0) to (0, 2) meets x = 1 at y = 1, and the closing edge meets it at y = -1.
  // Edge order would give 1 first, so the ascending result needs a sort.
  f.GetPtsOnLineX(1.0f, out);
  ASSERT_EQ(out.GetSize(), 2);
  EXPECT_FLOAT_EQ(out[0], -1.0f);
  EXPECT_FLOAT_EQ(out[1], 1.0f);
  f.GetPtsOnLineY(-1.0f, out);
  ASSERT_EQ(out.GetSize(), 2);
  EXPECT_FLOAT_EQ(out[0], -1.0f);
  EXPECT_FLOAT_EQ(out[1], 1.0f);
  // Through the vertices (0, 2) and (0, -2): each counts once.
  f.GetPtsOnLineX(0.0f, out);
  ASSERT_EQ(out.GetSize(), 2);
  EXPECT_FLOAT_EQ(out[0], -2.0f);
  EXPECT_FLOAT_EQ(out[1], 2.0f);
  // The line misses the diamond, and the array still holds two values from the call before, so it
  // has to be emptied.
  f.GetPtsOnLineX(3.0f, out);
  EXPECT_EQ(out.GetSize(), 0);
}

TEST(Camera_KTest, LoadsItsRecordAndResolvesTheTargetNodeAtEndLoad) {
  CameraScene s;
  // The node is created under its resource name before the camera loads, so the id in the record
  // has something to resolve to.
  const BaseObject_KHdl target = s.scene.cm().NewResource(Name_K("Node_K"), Name_K("DB:>LEVEL>TARGET"));
  ObjectSystemScope::Roots().push_back(target);
  CameraRecord rec;
  rec.fov = 1.2f;
  rec.roll = 0.25f;
  rec.targetNode = BigFileWriter::Id("DB:>LEVEL>TARGET");
  std::vector<uint8_t> data = CameraRecordWriter::Data(rec);
  void* cursor = data.data();
  // The limit marks the end of the readable bytes. It points into a local vector, so it is reset
  // right after Load.
  s.scene.cm().SetLoadLimit(data.data() + data.size());
  s.camera->Load(&cursor);
  s.scene.cm().SetLoadLimit(nullptr);
  // The load must consume the record exactly; a cursor off by a few bytes would make whatever is
  // read next start in the wrong place.
  EXPECT_EQ(static_cast<uint8_t*>(cursor), data.data() + data.size());
  // Load takes in the record, and EndLoad then turns the stored id into the node handle checked
  // below.
  s.camera->EndLoad();
  EXPECT_FLOAT_EQ(s.camera->GetFov(), 1.2f);
  EXPECT_FLOAT_EQ(s.camera->GetRoll(), 0.25f);
  EXPECT_EQ(s.camera->GetTargetNode(), target);
}

TEST(Camera_KTest, AShortRecordStopsAtItsEnd) {
  CameraScene s;
  CameraRecord rec;
  rec.fov = 1.0f;
  // Six bytes hold the 4-byte fov and two more, too few for another float. So fov is read, while
  // roll and the target keep their defaults.
  rec.truncateData = 6;
  std::vector<uint8_t> data = CameraRecordWriter::Data(rec);
  // The padding keeps bytes past the limit readable, so a load that ignored the limit would show
  // up as a wrong roll or target.
  data.resize(16, 0xEE);  // what follows in the block is not the camera's
  void* cursor = data.data();
  ExceptionLog_K::SetEcho(false);
  s.scene.cm().SetLoadLimit(data.data() + 6);
  s.camera->Load(&cursor);
  s.scene.cm().SetLoadLimit(nullptr);
  ExceptionLog_K::SetEcho(true);
  EXPECT_FLOAT_EQ(s.camera->GetFov(), 1.0f);
  EXPECT_FLOAT_EQ(s.camera->GetRoll(), 0.0f);
  EXPECT_TRUE(s.camera->GetTargetNode().IsNull());
}

}  // namespace camera_ktest
