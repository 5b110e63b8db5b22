/*
 * Checks how an emitter's shape meets a moving sphere, through GetCollision with a node that
 * places the shape in the world, and through LocalDistance with a point in the shape's own space.
 * The collision tests move a node, call Changed and then Update, and only then sweep the sphere.
 * The result record is both input and output: a hit already held in it competes with the new one.
 * Expected distances are those travelled by the sphere's centre, not by its surface.
 */
#include "engine/scene/Emiter_K.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/SceneScope.h"

namespace emiter_ktest {

namespace {

class EmiterTest : public ::testing::Test {
 protected:
  void SetUp() override { scene.cm().RegisterClass("Emiter_K", "Object_K", Emiter_K::NewObject); }
  Emiter_K* NewEmiter() {
    return dynamic_cast<Emiter_K*>(scene.cm().GetPtr(scene.cm().NewObject(Name_K("Emiter_K"), Name_K("EMITER"))));
  }
  Node_K* Place(const Vec3f& at, float scale) {
    Node_K* n = scene.NewNode("EMITER_NODE");
    n->SetTranslation(at);
    n->SetScale(scale);
    n->Changed();
    n->Update();
    return n;
  }
  SceneScope scene;
};

// The default shape: base radius 1 on the node's origin, 1 high, its side
// opening by 40 degrees, so the top's radius is 1 + tan 40.
TEST_F(EmiterTest, ASweptSphereStopsWhereItFirstTouchesTheShape) {
  // At height 0.5 the slanted side stands at 1 + 0.5 * tan 40 = 1.42, and a sphere of radius 0.5
  // keeps its centre a further 0.5 / cos 40 = 0.65 away along x. Coming from x = 5 it stops after
  // about 2.93. The side leans outwards, so its normal points slightly down.
  const float tan40 = std::tan(40.0f * 3.14159265f / 180.0f);
  const float cos40 = std::cos(40.0f * 3.14159265f / 180.0f);
  struct Case {
    const char* what;
    Vec3f node;
    float scale;
    Vec3f from, dir;
    float length, radius;
    bool hit;
    float distance;
    Vec3f normal;
  } cases[] = {
      {"down onto the top", {0, 0, 0}, 1, {0, 5, 0}, {0, -1, 0}, 10, 0.5f, true, 3.5f, {0, 1, 0}},
      {"sideways onto the slanted side", {0, 0, 0}, 1, {5, 0.5f, 0}, {-1, 0, 0}, 10, 0.5f, true,
       5 - (1 + 0.5f * tan40 + 0.5f / cos40), {cos40, -std::sin(40.0f * 3.14159265f / 180.0f), 0}},
      {"sideways above the top", {0, 0, 0}, 1, {5, 3, 0}, {-1, 0, 0}, 10, 0.5f, false, 0, {0, 0, 0}},
      {"stopping short of the top", {0, 0, 0}, 1, {0, 5, 0}, {0, -1, 0}, 3, 0.5f, false, 0, {0, 0, 0}},
      {"starting inside", {0, 0, 0}, 1, {0, 0.5f, 0}, {1, 0, 0}, 4, 0.1f, true, 0, {0, 0, 0}},
      {"a moved and doubled node", {10, 0, 0}, 2, {10, 10, 0}, {0, -1, 0}, 20, 0.5f, true, 7.5f, {0, 1, 0}},
      {"a static sphere beside it", {0, 0, 0}, 1, {4, 0.5f, 0}, {0, 1, 0}, 0, 0.5f, false, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Each row gets its own scene, so no node or emitter from an earlier row can affect the sweep.
    SceneScope fresh;
    fresh.cm().RegisterClass("Emiter_K", "Object_K", Emiter_K::NewObject);
    auto* e = dynamic_cast<Emiter_K*>(fresh.cm().GetPtr(fresh.cm().NewObject(Name_K("Emiter_K"), Name_K("E"))));
    ASSERT_NE(e, nullptr);
    Node_K* n = fresh.NewNode("N");
    n->SetTranslation(c.node);
    n->SetScale(c.scale);
    n->Changed();
    n->Update();
    ColLineResult_K r;
    EXPECT_EQ(e->GetCollision(n, Sphere_K(c.from, c.radius), c.dir, c.length, r), c.hit) << c.what;
    EXPECT_EQ(r.found, c.hit ? 1 : 0) << c.what;
    if (!c.hit) continue;
    EXPECT_NEAR(r.distance, c.distance, 2e-3f) << c.what;
    EXPECT_NEAR(r.point.x, c.from.x + c.dir.x * c.distance, 2e-3f) << c.what;
    EXPECT_NEAR(r.point.y, c.from.y + c.dir.y * c.distance, 2e-3f) << c.what;
    EXPECT_EQ(r.node, n) << c.what;
    EXPECT_EQ(r.object, e) << c.what;
    // A zero normal in the table means that none is checked, as for the sphere that starts inside.
    if (c.normal.GetNorm2() > 0) {
      EXPECT_NEAR(r.normal.x, c.normal.x, 2e-3f) << c.what;
      EXPECT_NEAR(r.normal.y, c.normal.y, 2e-3f) << c.what;
      EXPECT_NEAR(r.normal.z, c.normal.z, 2e-3f) << c.what;
    }
  }
}

TEST_F(EmiterTest, ANearerHitAlreadyHeldIsKept) {
  Emiter_K* e = NewEmiter();
  Node_K* n = Place(Vec3f(0, 0, 0), 1);
  ColLineResult_K r;
  r.found = 1;
  r.distance = 1.0f;
  EXPECT_FALSE(e->GetCollision(n, Sphere_K(Vec3f(0, 5, 0), 0.5f), Vec3f(0, -1, 0), 10, r));
  EXPECT_FLOAT_EQ(r.distance, 1.0f);
  // The sweep hits at 5 - 1 - 0.5 = 3.5, which loses to the held distance of 1 but replaces one of
  // 9.
  r.distance = 9.0f;
  EXPECT_TRUE(e->GetCollision(n, Sphere_K(Vec3f(0, 5, 0), 0.5f), Vec3f(0, -1, 0), 10, r));
  EXPECT_NEAR(r.distance, 3.5f, 2e-3f);
}

TEST_F(EmiterTest, ParametersThatMakeNoShapeAreNeverTouched) {
  struct Case {
    const char* what;
    float start, radius, length, angle;
  } cases[] = {
      {"no length", 0, 1, 0, 40},
      {"a negative length", 0, 1, -2, 40},
      {"a length that is not a number", 0, 1, std::nanf(""), 40},
      {"an angle that is not a number", 0, 1, 1, std::nanf("")},
  };
  Emiter_K* e = NewEmiter();
  Node_K* n = Place(Vec3f(0, 0, 0), 1);
  for (const Case& c : cases) {
    // The emitter is shared by all rows, so each row writes all four parameters.
    e->start = c.start;
    e->radius = c.radius;
    e->length = c.length;
    e->angle = c.angle;
    ColLineResult_K r;
    EXPECT_FALSE(e->GetCollision(n, Sphere_K(Vec3f(0, 0.5f, 0), 1.0f), Vec3f(0, -1, 0), 2, r)) << c.what;
  }
}

TEST_F(EmiterTest, ANarrowingSideClosesTheShapeToAPointAndNoFurther) {
  Emiter_K* e = NewEmiter();
  e->radius = 1;
  e->length = 4;
  e->angle = -45;  // the side meets the axis at height 1
  Vec3f nearest;
  EXPECT_FLOAT_EQ(e->LocalDistance(Vec3f(0, 0.5f, 0), nearest), 0.0f);
  EXPECT_GT(e->LocalDistance(Vec3f(0.3f, 3, 0), nearest), 0.0f);
  // Above the point nothing is left: the point itself is the nearest.
  EXPECT_NEAR(e->LocalDistance(Vec3f(0.5f, 3, 0), nearest), std::sqrt(0.25f + 4.0f), 1e-4f);
  // At height 3 the unclamped radius would be 1 - 3 = -2; the nearest point is instead the tip at
  // (0, 1, 0), 0.5 across and 2 down.
  EXPECT_NEAR(nearest.y, 1.0f, 1e-4f);
  EXPECT_NEAR(nearest.x, 0.0f, 1e-4f);
}

}  // namespace

}  // namespace emiter_ktest
