// The glide with a flying object: who may glide, the once-a-second test that
// lands a glider that does not sink, the lift an updraft leaves, the
// drag of a glide without stick, the object's gravity factor, and the
// landing that always loses the object; and the water depth the engine's
// depth update keeps on the mover.
#include <gtest/gtest.h>

#include <vector>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/ClassManager_K.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/FlyStates.h"
#include "tests/support/GroundStateKit.h"

namespace flystatestest {

namespace {

constexpr uint64_t kOnGround = MoverHigh(0x800);
// Gliding clears this bit and leaving FLY sets it again; the tests check both ends.
constexpr uint64_t kOrdinaryState = MoverHigh(0x80);
constexpr unsigned long kFly = 0x4;
// kFall counts twice: as the glide's downward pull and as the strength an updraft must exceed to
// lift a creature off the ground.
constexpr float kFall = 2.0f, kPush = 1.0f, kVDrag = 1.5f, kHDrag = 0.5f, kSide = 1.0f;  // tunables 50 to 54

// Answers the states' questions about the carried object with values a test can change. It
// installs itself for as long as it lives, and copying is forbidden because a copy's destructor
// would uninstall the services while the first is still in use.
class Gliders : public CreatureObjectServices_G {
 public:
  Gliders() { Install(this); }
  ~Gliders() override { Install(nullptr); }
  Gliders(const Gliders&) = delete;
  Gliders& operator=(const Gliders&) = delete;
  unsigned long GetCarriedKindFlags(ObjectThrow_K&) const override { return kind; }
  float GetCarriedFlyGravity(ObjectThrow_K&) const override { return gravity; }
  float GetFlyUpForce(const Vec3f&) const override { return updraft; }
  // Besides logging the hide argument it really empties the carrier's hands, so that a test can
  // see the object gone after the landing.
  void StopCarryObject(ObjectThrow_K& carried, bool, bool hide, float) const override {
    hides.push_back(hide);
    if (ObjectThrow_K* by = carried.GetCarrier().GetPtr()) by->SetCarrying(ObjectThrow_KHdl());
  }
  unsigned long kind = kFly;
  float gravity = 1.0f, updraft = 0.0f;
  mutable std::vector<bool> hides;
};

class FlyStates : public GroundStateFixture {
 protected:
  void SetUp() override {
    GroundStateFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    if (cm.GetClassIndex(Name_K("ObjectThrow_K")) < 0)
      cm.RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
    MoverLodSpec leaf;
    leaf.name = "LEAF";
    leaf.y = 1.0f;
    leaf.spheres = {{"", 0, 0, 0, 0.2f, 0x8000}};
    LoadWith({leaf});
    // A fatal failure inside LoadWith returns only from LoadWith, so without this check the set-up
    // would go on with a creature that was not loaded.
    if (HasFatalFailure()) return;
    tunables.Set(50, kFall).Set(51, kPush).Set(52, kVDrag).Set(53, kHDrag).Set(54, kSide).Set(104, 1.0f);
    Place(Vec3f(0, 10, 0));
    m->DisableFlag(kOnGround);
    leafMover = Carry<ObjectThrow_K>("LEAF", "ObjectThrow_K", "MoverToy_K");
    ASSERT_NE(leafMover, nullptr);
    m->SetCarrying(ObjectThrow_KHdl(leafMover->GetHandle()));
    Player(true);
  }
  // One glide frame from the height, moving at v; the total speed it asks.
  Vec3f Glide(float height, const Vec3f& v, bool first = false) {
    m->framePos = Vec3f(0, height, 0);
    m->effectiveSpeed = v;
    // Only the first frame restarts the time; later ones let it run on, which the once-a-second
    // test relies on.
    if (first) m->timeInState = 0.0f;
    Run(FLY, first);
    return m->totalSpeed;
  }

  Gliders objects;
  ObjectThrow_K* leafMover = nullptr;
};

TEST_F(FlyStates, APlayerGlidesWithAFlyingObjectWhenFallingOrHeldUpByAStrongUpdraft) {
  EXPECT_TRUE(PST_DoesFly(m, command));
  objects.kind = 0x8;
  EXPECT_FALSE(PST_DoesFly(m, command)) << "a stick does not glide";
  objects.kind = kFly;
  Player(false);
  EXPECT_FALSE(PST_DoesFly(m, command)) << "only players glide";
  Player(true);
  m->EnableFlag(kOnGround);
  EXPECT_FALSE(PST_DoesFly(m, command)) << "standing";
  // The creature is still on the ground here, so the updraft alone decides: 2.1 lifts it, exactly
  // 2 does not.
  objects.updraft = kFall + 0.1f;
  EXPECT_TRUE(PST_DoesFly(m, command)) << "an updraft stronger than the glide's fall";
  objects.updraft = kFall;
  EXPECT_FALSE(PST_DoesFly(m, command));
  m->DisableFlag(kOnGround);
  m->SetCarrying(ObjectThrow_KHdl());
  EXPECT_FALSE(PST_DoesFly(m, command)) << "nothing carried";
}

TEST_F(FlyStates, WithoutStickTheGlideSinksStraightDownAndDragSlowsItsHorizontalSpeedByTheObjectsGravity) {
  struct Case {
    float gravity;
  } cases[] = {{1.0f}, {0.5f}};
  for (const Case& c : cases) {
    objects.gravity = c.gravity;
    const Vec3f v = Glide(10.0f, Vec3f(1.0f, -0.5f, 0.0f), true);
    EXPECT_FALSE(m->HasFlag(kOrdinaryState));
    EXPECT_EQ(m->currentAnim, 231) << "the take-off, a clip of no length here, gave way to the glide";
    // The pull scales with the object's gravity, and the drag works against the sinking speed of
    // 0.5: -2 + 0.75 = -1.25 at gravity 1, and -1 + 0.75 = -0.25 at gravity 0.5. The horizontal
    // drag is the same in both cases.
    const float ay = -kFall * c.gravity + 0.5f * kVDrag;
    EXPECT_NEAR(v.y, -0.5f + ay * kDt, 1e-5f) << c.gravity;
    EXPECT_NEAR(v.x, 1.0f - kHDrag * kDt, 1e-5f) << "drag";
    EXPECT_NEAR(v.z, 0.0f, 1e-6f) << "no push without stick";
    ExpectVecNear(m->watchSpeed, v, "it faces its glide");
  }
}

TEST_F(FlyStates, AnUpdraftsLiftIsKeptUntilItIsSpentAndTheGlideNeverRisesAgainOutsideOne) {
  Glide(10.0f, Vec3f(0, -0.2f, 0), true);
  objects.updraft = 5.0f;
  const Vec3f lifted = Glide(10.0f, Vec3f(0, 0.5f, 0));
  EXPECT_GT(lifted.y, 0.5f) << "pushed up";
  EXPECT_EQ(m->inUpdraft, 1);
  EXPECT_EQ(m->currentAnim, 232) << "rising from the take-off";
  objects.updraft = 0.0f;
  const Vec3f coasting = Glide(10.1f, Vec3f(0, 0.8f, 0));
  EXPECT_GT(coasting.y, 0.0f) << "the lift is kept";
  EXPECT_LT(coasting.y, 0.8f) << "and spent by gravity and drag";
  // A frame that sinks by as little as 0.01 ends the lift, and without an updraft a rising speed
  // like the 0.3 below is then cut to 0.
  Glide(10.2f, Vec3f(0, -0.01f, 0));
  EXPECT_EQ(m->inUpdraft, 0) << "it sank";
  const Vec3f after = Glide(10.2f, Vec3f(0, 0.3f, 0));
  EXPECT_NEAR(after.y, 0.0f, 1e-6f) << "no rising again without an updraft";
}

TEST_F(FlyStates, AGliderThatHasNotSunk002InASecondLandsEvenRisingAndTheLandingLosesTheObject) {
  struct Case {
    const char* what;
    float sunk;  // in the second
    float updraft;
    bool lands;
  } cases[] = {{"sinking", 0.5f, 0.0f, false},
               {"resting", 0.0f, 0.0f, true},
               {"sinking too little", 0.015f, 0.0f, true},
               {"rising in an updraft", -0.3f, 3.0f, true}};
  for (const Case& c : cases) {
    objects.updraft = c.updraft;
    // The first frame marks the starting height, six more sink in eighths, and the eighth reaches
    // the full amount when the second is over. Until then the glide goes on even for a creature
    // that does not sink at all.
    Glide(10.0f, VEC3F_NULL, true);
    for (int f = 1; f < 7; ++f) Glide(10.0f - c.sunk * f / 8, VEC3F_NULL);
    EXPECT_EQ(m->currentState, FLY) << c.what;
    Glide(10.0f - c.sunk, VEC3F_NULL);
    EXPECT_EQ(m->currentState, c.lands ? FLYLAND : FLY) << c.what;
  }
  objects.updraft = 0.0f;
  m->timeInState = 0.0f;
  EXPECT_EQ(Run(FLYLAND, true), WAIT) << "a landing clip of no length";
  EXPECT_EQ(m->currentAnim, 228);
  m->currentState = WAIT;
  Leave(FLYLAND);
  // One entry in all: neither the glides above nor the landing's first frame let go of the object;
  // leaving the landing state does.
  ASSERT_EQ(objects.hides.size(), 1u);
  EXPECT_TRUE(objects.hides[0]) << "let go to respawn";
  EXPECT_EQ(m->GetCarrying().GetPtr(), nullptr);
  Leave(FLY);
  EXPECT_TRUE(m->HasFlag(kOrdinaryState));
}

TEST_F(FlyStates, TheDepthUpdateKeepsTheWaterSurfaceAndTheDepthOnTheMover) {
  m->SetDepthOrigin(2.5f);
  m->SetDepthValue(0.75f);
  EXPECT_EQ(m->GetDepthOrigin(), 2.5f);
  EXPECT_EQ(m->GetDepthValue(), 0.75f);
  // Reset drops both values, so no depth of an earlier place carries over.
  m->Reset();
  EXPECT_EQ(m->GetDepthOrigin(), 0.0f);
  EXPECT_EQ(m->GetDepthValue(), 0.0f);
}

}  // namespace

}  // namespace flystatestest
