// The level-of-detail mover's collision step: sub-steps, ground following,
// push-out passes, the flags they set, and a carried mover that does not
// collide.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/agents/LodMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/LodMoverKit.h"
#include "tests/support/MoverFixture.h"

namespace lodmovecollision_ktest {

namespace {

constexpr uint64_t kPerStepHigh = MoverHigh(0xFFFFFC00u);
constexpr uint64_t kStill = MoverHigh(0x8000);
constexpr uint64_t kCeiling = MoverHigh(0x1000);
constexpr uint64_t kWall = MoverHigh(0x10000);
constexpr uint64_t kUnsettled = MoverHigh(0x200000);
constexpr uint64_t kGroundAccepted = MoverHigh(0x4800);

// A walker that records its sub-steps.
class CountingMove_K : public TestLodMove_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<CountingMove_K>(); }
  void UpdateCollisionMovingSphere(SeadZone_K& zone, const Vec3f& cur, const Vec3f& step, float maxRadius,
                                   LodSphereSet_K& spheres, const Sphere_K& mainSphere, Vec3f& newPos) override {
    steps.push_back(step);
    LodMove_K::UpdateCollisionMovingSphere(zone, cur, step, maxRadius, spheres, mainSphere, newPos);
  }
  std::vector<Vec3f> steps;
};

// An obstacle that pushes every sphere that asks it 0.3 along +x however
// far it has gone: the push-out can never settle against it. It counts the
// queries.
class EndlessPush_K : public Object_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<EndlessPush_K>(); }
  EndlessPush_K() { bSphere_ = Sphere_K(Vec3f(0, 0, 0), 1000.0f); }
  long GetCollisionSphere(Node_K* node, ObjectDatas_K*, const Sphere_K& s, ColSphereResultArray_K& out, uint64_t,
                          uint64_t) override {
    ++queries;
    ColSphereResult_K& c = out.AddNew();
    c.point = s.center - Vec3f(s.radius - 0.3f, 0, 0);
    c.distance = s.radius - 0.3f;
    c.normal = Vec3f(1, 0, 0);
    c.node = node;
    c.flags = ColMask(0x200, 0x2);
    return 1;
  }
  long queries = 0;
};

class LodMoveCollisionTest : public MoverFixture {
 protected:
  void SetUp() override {
    MoverFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    cm.RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
    RegisterLodMoverKit(cm);
    cm.RegisterClass("CountingMove_K", "TestLodMove_K", CountingMove_K::NewObject);
    cm.RegisterClass("EndlessPush_K", "Object_K", EndlessPush_K::NewObject);
  }

  CountingMove_K* Walker(const char* node = "M") { return Carry<CountingMove_K>(node, "CountingMove_K"); }

  // One frame's collision and move step toward newPos; the collided position.
  Vec3f Step(LodMove_K* m, const Vec3f& newPos, Vec3f dir = VEC3F_FRONT, float dt = 1.0f / 60) {
    m->DisableFlag(kPerStepHigh);
    SeadZoneData_K entries[World_K::kQueryZoneSize];
    SeadZone_K zone(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
    zone.SetWorld(world);
    const Vec3f pos = m->GetPos(0);
    m->DisableCollision(world, dt, 0);
    Vec3f np = newPos, target = pos;
    m->UpdateCollision(zone, pos, np, target, dir, dt, 0);
    m->Update(pos, np, target, dt, 0);
    if (Node_K* n = m->GetNode(0).GetPtr()) n->Update();
    m->RestoreCollision(zone, 0);
    zone.Flush();
    return np;
  }

  static void ExpectNear(const Vec3f& a, const Vec3f& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
  }
};

TEST_F(LodMoveCollisionTest, TheMotionIsSplitIntoEqualSubStepsOfAtMostHalfTheLargestRadius) {
  // The main sphere's radius is 0.5: sub-steps of at most 0.25, 20 at most.
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0)}), nullptr);
  CountingMove_K* m = Walker();
  ASSERT_NE(m, nullptr);
  struct Case {
    float length;
    size_t steps;
  } cases[] = {{0, 1}, {0.1f, 1}, {0.25f, 1}, {0.26f, 2}, {1.0f, 4}, {5.0f, 20}, {12.0f, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    m->ResetPosAndRot(VEC3F_NULL, QUAT_NULL);
    m->steps.clear();
    Step(m, Vec3f(0, 0, c.length));
    ASSERT_EQ(m->steps.size(), c.steps);
    for (const Vec3f& s : m->steps) ExpectNear(s, Vec3f(0, 0, c.length / c.steps), 1e-5f);
    EXPECT_EQ(m->HasFlag(kStill), c.length == 0) << "no horizontal motion";
  }
}

TEST_F(LodMoveCollisionTest, StandingStillOnTheSlabRunsOneSnappingSubStep) {
  // Sunk 0.01 into the slab: the snap lifts it onto the top.
  ASSERT_NE(Load({MoverBody("M", 0, -0.01f, 0), Slab("GROUND", 0)}), nullptr);
  CountingMove_K* m = Walker();
  const Vec3f at = Step(m, m->GetPos(0));
  EXPECT_EQ(m->steps.size(), 1u);
  EXPECT_TRUE(m->HasFlag(kStill));
  EXPECT_NEAR(at.y, 0.0f, 1e-5f) << "snapped onto the slab's top";
  EXPECT_TRUE((m->GetFlag(0) & kGroundAccepted) == kGroundAccepted);
  EXPECT_EQ(m->GetSupportLink().node.GetPtr(), NodeOf("GROUND")) << "the ground becomes the support";
}

TEST_F(LodMoveCollisionTest, AStepDownAlongTheGroundKeepsTheLengthOfItsHorizontalPart) {
  // The step goes 0.2 forward and 0.1 down (gravity): on flat ground the
  // mover moves 0.2; on a 20 degree slope it moves 0.2 along the slope, up
  // or down it, and stays on it.
  // The main sphere rides high enough not to touch the slopes.
  MoverLodSpec body = MoverBody("M", 0, 0, 0);
  body.spheres[0].y = 1.0f;
  ASSERT_NE(Load({body, Slab("GROUND", 0, 10)}), nullptr);
  Node_K* ground = NodeOf("GROUND");
  CountingMove_K* m = Walker();
  struct Case {
    const char* what;
    float degrees;
  } cases[] = {{"flat", 0}, {"uphill", 20}, {"downhill", -20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float a = c.degrees * 3.14159265f / 180.0f;
    // Turned about x through the slab top's centre, the origin.
    ground->SetRotation(Quat(-std::sin(a / 2), 0, 0, std::cos(a / 2)));
    ground->SetTranslation(Vec3f(0, -0.5f * std::cos(a), 0.5f * std::sin(a)));
    ground->Changed();
    ground->Update();
    m->ResetPosAndRot(VEC3F_NULL, QUAT_NULL);
    m->EndCollisionNode(true, 0);  // the turned slab is no support to follow
    const Vec3f at = Step(m, Vec3f(0, -0.1f, 0.2f));
    EXPECT_NEAR(at.GetNorm(), 0.2f, 2e-3f);
    EXPECT_NEAR(at.y, at.z * std::tan(a), 2e-3f) << "on the slope";
    EXPECT_GT(at.z, 0.18f);
  }
}

TEST_F(LodMoveCollisionTest, AWallStopsTheMoverAndFlagsTheWall) {
  // A wall whose face is at z = 1.5: the main sphere (radius 0.5) stops at
  // 1.0 whatever the length of the move.
  MoverLodSpec wall;
  wall.name = "WALL";
  wall.z = 2.0f;
  wall.boxes = {{0, 1, 0, 3, 1, 0.5f, 0x3}};
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0), Slab("GROUND", 0), wall}), nullptr);
  CountingMove_K* m = Walker();
  for (float length : {1.2f, 1.5f, 3.0f}) {
    SCOPED_TRACE(length);
    m->ResetPosAndRot(VEC3F_NULL, QUAT_NULL);
    const Vec3f at = Step(m, Vec3f(0, 0, length));
    EXPECT_LE(at.z, 1.0f + 2e-3f);
    EXPECT_GE(at.z, 1.0f - 0.01f);
    EXPECT_NEAR(at.y, 0.0f, 1e-4f);
    EXPECT_TRUE(m->HasFlag(kWall));
    EXPECT_FALSE(m->HasFlag(kCeiling));
  }
}

TEST_F(LodMoveCollisionTest, NearHorizontalContactsOnSpherePrimitivesPushHorizontallyOnly) {
  // A ball of radius 0.5 ahead of the floating mover (no ground), its
  // centre a little lower than the main sphere's: within 20 degrees of
  // horizontal the push keeps the height; steeper it lifts the mover.
  MoverLodSpec ball;
  ball.name = "BALL";
  ball.z = 0.95f;
  ball.spheres = {{"", 0, 0, 0, 0.5f, 0x3}};
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0), ball}), nullptr);
  CountingMove_K* m = Walker();
  Node_K* b = NodeOf("BALL");
  struct Case {
    float degrees;
    bool lifts;
  } cases[] = {{10, false}, {18, false}, {30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const float a = c.degrees * 3.14159265f / 180.0f, gap = 0.95f;
    b->SetTranslation(Vec3f(0, 0.5f - gap * std::sin(a), gap * std::cos(a)));
    b->Changed();
    b->Update();
    m->ResetPosAndRot(VEC3F_NULL, QUAT_NULL);
    const Vec3f at = Step(m, Vec3f(0, 0, 0.001f));
    if (c.lifts) {
      EXPECT_GT(at.y, 0.005f);
    } else {
      EXPECT_NEAR(at.y, 0.0f, 1e-5f);
      EXPECT_LT(at.z, -0.02f) << "pushed back horizontally";
    }
  }
}

TEST_F(LodMoveCollisionTest, ALowCeilingNeverPushesTheMoverDown) {
  // A box whose underside is at 0.9, below the top of the main sphere.
  MoverLodSpec ceiling;
  ceiling.name = "CEILING";
  ceiling.y = 1.4f;
  ceiling.boxes = {{0, 0, 0, 2, 0.5f, 2, 0x3}};
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0), Slab("GROUND", 0), ceiling}), nullptr);
  CountingMove_K* m = Walker();
  const Vec3f at = Step(m, Vec3f(0, 0, 0.1f));
  EXPECT_TRUE(m->HasFlag(kCeiling));
  EXPECT_GE(at.y, -1e-5f);
  EXPECT_NEAR(at.z, 0.1f, 1e-3f) << "the motion itself goes on";
}

TEST_F(LodMoveCollisionTest, APushOutThatNeverSettlesStopsAfterTwentyOnePasses) {
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0), Slab("PUSHER", -5, 1)}), nullptr);
  auto* pusher = Make<EndlessPush_K>("EndlessPush_K");
  NodeOf("PUSHER")->SetObject(pusher);
  CountingMove_K* m = Walker();
  const Vec3f at = Step(m, Vec3f(0, 0, 0));
  EXPECT_TRUE(m->HasFlag(kUnsettled));
  EXPECT_EQ(pusher->queries, 21) << "one query per pass, one sphere";
  EXPECT_NEAR(at.x, 21 * 0.1f, 1e-3f) << "each pass moves at most 0.1";
}

TEST_F(LodMoveCollisionTest, ACarriedMoverDoesNotCollide) {
  MoverLodSpec wall;
  wall.name = "WALL";
  wall.boxes = {{0, 0.5f, 0, 2, 1, 2, 0x3}};
  ASSERT_NE(Load({MoverBody("M", 0, 0, 0), MoverBody("CARRIER", 5, 0, 5), wall}), nullptr);
  CountingMove_K* m = Walker();
  auto* carrier = Carry<LodMove_K>("CARRIER", "LodMove_K");
  carrier->SetCarrying(ObjectThrow_KHdl(m->GetHandle()));
  const Vec3f at = Step(m, Vec3f(0, 0, 0.3f));
  ExpectNear(at, Vec3f(0, 0, 0), 1e-6f);
  EXPECT_TRUE(m->steps.empty());
  EXPECT_FALSE(m->HasFlag(kWall));
}

}  // namespace

}  // namespace lodmovecollision_ktest
