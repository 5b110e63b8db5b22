// The slide states on a small written world of slide ground (flat slabs of
// the full and the restricted kind, slopes of 30 and 70 degrees, ordinary
// ground): the slope normal kept within 60 degrees and the down direction
// following it, the slide-ground tests, the drag and the steering by the
// stick, the dash's push up a slope, the slide jump's push by speed, the
// restricted slide's allowance off its ground, the slide mission's track,
// the slide jump's landing, the slide object, the head-on bump and a block
// without the slide's tunables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/geometry/CollisionReport_K.h"
#include "engine/scene/Spline_K.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/SlideStates.h"
#include "tests/support/GroundStateKit.h"

namespace slidestatestest {

namespace {

constexpr uint64_t kOnGround = MoverHigh(0x800);
constexpr uint64_t kObstacle = MoverHigh(0x10000);
constexpr float kPi = 3.14159265f;

// The slide's tunables 150 to 162.
enum : int {
  kGravity = 150, kDrag, kDashDrag, kBrakeDrag, kBrakeFrom, kSteer, kPush, kSteerBoost, kAirGravity, kJumpPush,
  kAirSteer, kLookAhead, kSteerRamp
};

// The objects' answers with a slide mission's track.
class Track : public CreatureObjectServices_G {
 public:
  Track() { Install(this); }
  ~Track() override { Install(nullptr); }
  Track(const Track&) = delete;
  Track& operator=(const Track&) = delete;
  Node_KHdl GetSlideMissionTrack() const override { return node; }
  Node_KHdl node;
};

class SlideStates : public GroundStateFixture {
 protected:
  void SetUp() override {
    GroundStateFixture::SetUp();
    LoadWith({GroundBox("FLAT1", -10, -0.5f, 0, GroundFlags(1)), GroundBox("FLAT2", 10, -0.5f, 0, GroundFlags(2)),
              GroundBox("PLAIN", 0, -0.5f, 30, GroundFlags(0)), GroundBox("S30", 0, 0, -30, GroundFlags(1), 30),
              GroundBox("S70", 30, 0, -30, GroundFlags(1), 70), GroundBox("S30PLAIN", -30, 0, -30, GroundFlags(0), 30),
              GroundBox("TRACK", 0, -50, 60, GroundFlags(0), 0, 0.1f, 0.1f, 0.1f)});
    tunables.Set(kGravity, 10).Set(kDrag, 0.5f).Set(kDashDrag, 0.2f).Set(kBrakeDrag, 3).Set(kBrakeFrom, 0.3f);
    tunables.Set(kSteer, 4).Set(kPush, 2).Set(kSteerBoost, 2).Set(kAirGravity, 12).Set(kJumpPush, 5);
    tunables.Set(kAirSteer, 3).Set(kLookAhead, 0.3f).Set(kSteerRamp, 1);
    Player(true);
  }
  // Standing on a slope's top at its middle, a little above it.
  Vec3f OnSlope(float x, float z, float degrees) const {
    const float t = degrees * kPi / 180.0f;
    const Vec3f n(-std::sin(t), std::cos(t), 0);
    return Vec3f(x, 0, z) + n * 0.52f;
  }
  // Sliding on the slab along +z at speed 1 (the collisions agree), long
  // past its start.
  void Sliding(float x, const Vec3f& speed = Vec3f(0, 0, 1)) {
    Place(Vec3f(x, 0.02f, 0));
    m->EnableFlag(kOnGround);
    m->GetDownVec() = VEC3F_DOWN;
    m->slideSpeed = speed;
    m->SetEffectiveSpeed(speed);
    m->slideMovingTime = 5.0f;
    m->slideSteerTime = 0.0f;
    m->currentAnim = 156;
    m->sphereContact = 0;
    command = PCommand_K();
  }
};

TEST_F(SlideStates, TheSlopeNormalIsKeptWithin60DegreesAndTheDownDirectionEasesTowardMinusIt) {
  struct Case {
    const char* slope;
    float x, z, degrees;
    bool slide;
    Vec3f normal;  // stored
  } cases[] = {
      {"30 degrees", 0, -30, 30, true, Vec3f(-0.5f, 0.866025f, 0)},
      {"70 degrees, counted as 60", 30, -30, 70, true, Vec3f(-0.866025f, 0.5f, 0)},
      {"ordinary 30 degrees", -30, -30, 30, false, VEC3F_UP},
  };
  for (const Case& c : cases) {
    Place(OnSlope(c.x, c.z, c.degrees));
    m->SetGroundNormals(VEC3F_UP);
    const Vec3f from(0.6f, -0.8f, 0);
    m->GetDownVec() = from;
    EXPECT_EQ(PST_Tools_GetNormGround(m, kDt), c.slide) << c.slope;
    ExpectVecNear(m->GetGroundNormal(), c.normal, c.slope, 1e-3f);
    ExpectVecNear(m->keptGroundNormal, c.normal, c.slope, 1e-3f);
    ExpectVecNear(m->groundUp, c.normal, c.slope, 1e-3f);
    // The down direction moves its share of the way, as a unit vector.
    const Vec3f target = c.slide ? -c.normal : VEC3F_DOWN;
    const float share = 1.0f - std::pow(c.slide ? 1.25f : 1.05f, -kDt / 0.033f);
    Vec3f eased = from + (target - from) * share;
    eased.Normalize();
    ExpectVecNear(m->GetDownVec(), eased, c.slope, 1e-4f);
    EXPECT_GE(m->GetGroundNormal().y, 0.5f - 1e-4f) << c.slope;
  }
}

TEST_F(SlideStates, SlideGroundIsOfKinds1And2AndTheRayFindsWhichUnderTheCreature) {
  struct Case {
    uint32_t kind;
    bool slide;
    uint8_t slideKind;
  } flagCases[] = {{1, true, 0}, {2, true, 1}, {0, false, 9}, {4, false, 9}, {5, false, 9}, {6, false, 9}};
  ColLineResult_K hit;
  for (const Case& c : flagCases) {
    m->slideKind = 9;
    m->groundFlags = GroundFlags(c.kind);
    EXPECT_EQ(PST_Tools_IsGlissadeUnder(m, hit, true, 0.1f), c.slide) << "kind " << c.kind;
    EXPECT_EQ(m->slideKind, c.slideKind) << "kind " << c.kind;
  }
  struct Ray {
    Vec3f at;
    bool slide;
    uint8_t slideKind;
  } rays[] = {{Vec3f(-10, 0.02f, 0), true, 0}, {Vec3f(10, 0.02f, 0), true, 1}, {Vec3f(0, 0.02f, 30), false, 9},
              // Higher than the reach: half the height and the reach above the slab.
              {Vec3f(-10, 0.65f, 0), false, 9}};
  for (const Ray& r : rays) {
    Place(r.at);
    m->SetGroundNormals(VEC3F_UP);
    m->slideKind = 9;
    EXPECT_EQ(PST_Tools_IsGlissadeUnder(m, hit, false, 0.1f), r.slide) << r.at.x << " " << r.at.y;
    EXPECT_EQ(m->slideKind, r.slideKind);
  }
  // Within the longer reach the high one finds its slide.
  EXPECT_TRUE(PST_Tools_IsGlissadeUnder(m, hit, false, 2.0f));
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
}

TEST_F(SlideStates, EnteringTheSlideTiltsTheBodyTakesTheSpeedAndSkipsTheStartAfterALanding) {
  Sliding(-10);
  m->currentAnim = 170;
  m->SetVerySmoothEffectiveSpeed(Vec3f(0, 0, 1.5f));
  m->EnableFlag(MoverHigh(0x80));
  EXPECT_EQ(Run(GLISMOVE, true), GLISMOVE);
  // From a landing the chosen slide animation replaces it at once.
  EXPECT_EQ(m->currentAnim, 156);
  EXPECT_FALSE(m->HasFlag(MoverHigh(0x80))) << "not an ordinary state";
  EXPECT_NE(m->tiltToGround, 0.0f);
  EXPECT_EQ(m->tiltToGroundOnFlag, 1);
  EXPECT_EQ(m->reflexLimitAngle, -0.5f);
  EXPECT_EQ(m->slideMovingTime, 1000.0f + kDt) << "then the still test";
  EXPECT_NEAR(m->slideSpeed.z, 1.5f - 0.5f * 1.5f * kDt, 1e-4f) << "the entry speed, dragged a frame";
  Leave(GLISMOVE);
  EXPECT_EQ(m->tiltToGround, 0.0f);
  EXPECT_EQ(m->tiltToGroundOnFlag, 0);
  EXPECT_TRUE(m->HasFlag(MoverHigh(0x80)));
  EXPECT_EQ(m->restoreDownDir, 1);
  EXPECT_NEAR(m->reflexLimitAngle, 0.707f, 1e-6f);
}

TEST_F(SlideStates, TheDragFollowsTheSticksBrakeAndTheDashAndTheSideSteeringItsRamp) {
  struct Drag {
    const char* what;
    float forward;
    bool dash;
    float brakeFrom;
    float k, push;
  } drags[] = {
      {"stick straight back", -1.0f, false, 0.3f, 3.0f, 0},
      {"at the brake's threshold", -0.3f, false, 0.3f, 0.5f, 0},
      {"half way back", -0.65f, false, 0.3f, 1.75f, 0},
      {"stick forward", 0.5f, false, 0.3f, 0.5f, 0},
      {"dash", 0.0f, true, 0.3f, 0.2f, 2.0f},
      {"braking beats the dash", -1.0f, true, 0.3f, 3.0f, 0},
      // A threshold of 1 or more leaves no room for the brake's ramp.
      {"threshold 1", -1.0f, false, 1.0f, 0.5f, 0},
      {"threshold 1.5", -1.0f, false, 1.5f, 0.5f, 0},
  };
  tunables.Set(kGravity, 0);
  for (const Drag& d : drags) {
    tunables.Set(kBrakeFrom, d.brakeFrom);
    Sliding(-10);
    m->SetRunForce(Vec3f(0, 0, d.forward));
    command.buttons[PCommand_K::DASH].held = d.dash;
    EXPECT_EQ(Run(GLISMOVE), GLISMOVE) << d.what;
    EXPECT_NEAR(m->slideForce.z, d.push - d.k, 1e-5f) << d.what;
    EXPECT_NEAR(m->slideSpeed.z, 1.0f + (d.push - d.k) * kDt, 1e-5f) << d.what;
  }

  struct Steer {
    const char* what;
    float x, movingTime, ramp, steerTime;
    float side;  // the side force
  } steers[] = {
      {"a second after standing still", -10, 5.0f, 1.0f, 0.0f, 4.0f * (1 + 0.125f)},
      {"ramped up", -10, 5.0f, 1.0f, 1.0f, 4.0f * 2},
      {"just after standing still", -10, 0.5f, 1.0f, 0.0f, 0.0f},
      // No ramp: the boost at once.
      {"no ramp", -10, 5.0f, 0.0f, 0.0f, 4.0f * 2},
      {"negative ramp", -10, 5.0f, -1.0f, 0.0f, 4.0f * 2},
      {"restricted slide", 10, 5.0f, 1.0f, 1.0f, 0.3f * 4.0f * 2},
  };
  tunables.Set(kBrakeFrom, 0.3f);
  for (const Steer& s : steers) {
    tunables.Set(kSteerRamp, s.ramp);
    Sliding(s.x);
    m->slideMovingTime = s.movingTime;
    m->slideSteerTime = s.steerTime;
    // Facing +z, the side is +x.
    m->SetRunForce(Vec3f(1, 0, 0));
    EXPECT_EQ(Run(GLISMOVE), GLISMOVE) << s.what;
    EXPECT_NEAR(m->slideForce.x, s.side, 1e-4f) << s.what;
    EXPECT_EQ(m->currentAnim, s.side > 0 ? 160 : 156) << s.what;
  }
}

TEST_F(SlideStates, TheDashsPushUpASlopeLosesItsUpwardPart) {
  // Dashing up the 30 degree slope (it rises toward +x): the push along the
  // slope would be P156 (cos 30, sin 30, 0); the slide never pushes up, so
  // only its horizontal part is left and the vertical force is gravity's.
  const float t = 30 * kPi / 180.0f;
  const Vec3f n(-std::sin(t), std::cos(t), 0);
  Place(OnSlope(0, -30, 30), Quat(VEC3F_FRONT, Vec3f(1, 0, 0)));
  m->GetDownVec() = -n;
  m->SetGroundNormals(n);
  m->slideSpeed = VEC3F_NULL;
  m->SetEffectiveSpeed(VEC3F_NULL);
  m->slideMovingTime = 5;
  m->currentAnim = 156;
  command = PCommand_K();
  command.buttons[PCommand_K::DASH].held = 1;
  EXPECT_EQ(Run(GLISMOVE), GLISMOVE);
  EXPECT_NEAR(m->slideForce.y, -10.0f, 1e-4f) << "gravity alone";
  EXPECT_NEAR(m->slideForce.x, 2.0f * std::cos(t), 1e-4f);
}

TEST_F(SlideStates, ASlideJumpPushesAlongTheSlopeByTheSpeedAndTheRestrictedSlideHasNone) {
  const float t = 30 * kPi / 180.0f;
  const Vec3f n(-std::sin(t), std::cos(t), 0);
  struct Case {
    float speed;
    MOVE_STATES next;
    float push;  // the share of the horizontal push
  } cases[] = {{0.5f, JUMP, 0}, {0.74f, JUMP, 0}, {0.75f, GLISJUMP, 0}, {1.375f, GLISJUMP, 0.25f},
               {2.0f, GLISJUMP, 1}, {4.0f, GLISJUMP, 1}};
  for (const Case& c : cases) {
    Place(OnSlope(0, -30, 30));
    m->GetDownVec() = -n;
    m->SetGroundNormals(n);
    const Vec3f along = Vec3f(-std::cos(t), -std::sin(t), 0) * c.speed;
    m->slideSpeed = along;
    m->SetEffectiveSpeed(along);
    m->slideMovingTime = 5;
    m->currentAnim = 156;
    command = PCommand_K();
    command.buttons[PCommand_K::JUMP].pressed = 1;
    EXPECT_EQ(Run(GLISMOVE), c.next) << c.speed;
    if (c.next != GLISJUMP) continue;
    // J = -(S.D) D - P159 D: the slide speed lies along the slope, so J is
    // the push along the normal.
    const Vec3f j = n * 5.0f;
    EXPECT_NEAR(m->slideSpeed.x, along.x + j.x * c.push, 1e-4f) << c.speed;
    EXPECT_NEAR(m->slideSpeed.y, along.y + j.y, 1e-4f) << c.speed << ": the vertical part whole";
    EXPECT_EQ(m->currentAnim, 165);
  }
  // Not on the first frame, and never on the restricted slide.
  Sliding(-10);
  command.buttons[PCommand_K::JUMP].pressed = 1;
  EXPECT_EQ(Run(GLISMOVE, true), GLISMOVE);
  Sliding(10, Vec3f(0, 0, 3));
  command.buttons[PCommand_K::JUMP].pressed = 1;
  EXPECT_EQ(Run(GLISMOVE), GLISMOVE);
}

TEST_F(SlideStates, OffItsGroundTheFullSlideStopsOrFliesOffAndTheRestrictedOneSpendsItsAllowanceOverTheStay) {
  // The full slide: on other ground it stops; in the air it flies off with
  // the animation of what it was doing.
  struct Off {
    bool contact, dash;
    long anim;
    MOVE_STATES next;
    long nextAnim;
  } offs[] = {{true, false, 156, WAIT, 156}, {false, false, 156, GLISJUMP, 167},
              {false, true, 156, GLISJUMP, 166}, {false, false, 157, GLISJUMP, 168}};
  for (const Off& o : offs) {
    Sliding(-10);
    m->slideKind = 0;
    Place(Vec3f(0, 0.02f, 30));
    m->groundFlags = GroundFlags(0);
    if (!o.contact) m->DisableFlag(kOnGround);
    m->currentAnim = static_cast<int32_t>(o.anim);
    command.buttons[PCommand_K::DASH].held = o.dash;
    EXPECT_EQ(Run(GLISMOVE), o.next) << o.contact << o.dash << o.anim;
    EXPECT_EQ(m->currentAnim, o.nextAnim);
  }

  // The restricted slide: 0.3 s off its ground over the whole stay.
  Sliding(10);
  EXPECT_EQ(Run(GLISMOVE, true), GLISMOVE);
  EXPECT_EQ(m->slideKind, 1);
  const auto off = [&] {
    Place(Vec3f(0, 0.02f, 30));
    m->groundFlags = GroundFlags(0);
    return Run(GLISMOVE);
  };
  const auto on = [&] {
    Place(Vec3f(10, 0.02f, 0));
    m->groundFlags = GroundFlags(2);
    return Run(GLISMOVE);
  };
  EXPECT_EQ(off(), GLISMOVE);
  EXPECT_EQ(off(), GLISMOVE);
  EXPECT_EQ(on(), GLISMOVE);
  EXPECT_EQ(m->slideOffTime, 0.25f) << "kept while back on the slide";
  EXPECT_EQ(off(), WAIT) << "0.375 s off in all";
  // In the air it waits out the same allowance.
  Sliding(10);
  Run(GLISMOVE, true);
  m->DisableFlag(kOnGround);
  Place(Vec3f(0, 0.02f, 30));
  EXPECT_EQ(Run(GLISMOVE), GLISMOVE);
  EXPECT_EQ(Run(GLISMOVE), GLISMOVE);
  EXPECT_EQ(Run(GLISMOVE), WAIT);
}

TEST_F(SlideStates, InASlideMissionTheForceNeverPushesBackAlongTheTrack) {
  auto* spline = Make<Spline_K>("Spline_K");
  ASSERT_NE(spline, nullptr);
  SplinePointArray_K points;
  points.Add(Vec3f(-20, 0, 0));
  points.Add(Vec3f(20, 0, 0));
  spline->BuildSpline(points);
  Node_K* node = NodeOf("TRACK");
  ASSERT_NE(node, nullptr);
  node->SetObject(spline);
  tunables.Set(kGravity, 0);
  // The track runs along +x through (0, -50, 60): its tangent is +x.
  for (const bool mission : {false, true}) {
    Track track;
    if (mission) track.node = node->GetNodeHdl();
    for (const float side : {-1.0f, 1.0f}) {
      Sliding(-10);
      m->SetRunForce(Vec3f(side, 0, 0));
      Run(GLISMOVE);
      const float steer = side * 4.0f * (1 + 0.125f);
      EXPECT_NEAR(m->slideForce.x, mission && side < 0 ? 0.0f : steer, 1e-4f) << mission << " " << side;
      EXPECT_NEAR(m->slideForce.z, -0.5f, 1e-5f) << "the drag across the track stays";
    }
  }
}

TEST_F(SlideStates, ASlideJumpLandsAfterAQuarterOfASecondAndFromItsLandingSlidesOrJumpsAgain) {
  Sliding(-10, Vec3f(0, 1, 2));
  Place(Vec3f(-10, 1.0f, 0));
  m->DisableFlag(kOnGround);
  EXPECT_EQ(Run(GLISJUMP, true), GLISJUMP);
  EXPECT_EQ(m->fallTopHeight, 1.0f);
  // In the air: the air gravity and drag.
  EXPECT_NEAR(m->slideSpeed.y, 1.0f + (-12.0f - 0.5f) * kDt, 1e-4f);
  EXPECT_NEAR(m->totalSpeed.z, m->slideSpeed.z, 1e-6f);
  // Near the ground after 0.2 s the landing is foreseen; a contact before
  // 0.25 s does not land it.
  m->SetEffectiveSpeed(m->slideSpeed);
  m->slideSpeed = m->effectiveSpeed = Vec3f(0, -4, 0);
  m->timeInState = 0.21f;
  m->EnableFlag(kOnGround);
  EXPECT_EQ(Run(GLISJUMP), GLISJUMP);
  EXPECT_EQ(m->currentAnim, 169);
  EXPECT_EQ(Landings(), 0);
  m->timeInState = 0.3f;
  EXPECT_EQ(Run(GLISJUMP), GLISJUMP);
  EXPECT_EQ(m->currentAnim, 170);
  EXPECT_EQ(Landings(), 1);
  EXPECT_TRUE(Said("vibration 1 255"));

  // Landed on the full slide, JUMP jumps again from its first frame; on the
  // restricted one it slides on.
  Place(Vec3f(-10, 0.02f, 0));
  m->SetGroundNormals(VEC3F_UP);
  m->GetDownVec() = VEC3F_DOWN;
  m->slideSpeed = m->effectiveSpeed = Vec3f(0, -0.5f, 2);
  command.buttons[PCommand_K::JUMP].pressed = 1;
  m->lastRunState = GLISJUMP;
  EXPECT_EQ(Run(GLISJUMP), GLISJUMP);
  EXPECT_EQ(m->lastRunState, INVALIDSTATE) << "restarts";
  EXPECT_NEAR(m->slideSpeed.y, 5.0f, 0.2f) << "the push along the ground's normal";
  EXPECT_EQ(m->currentAnim, 165);
  m->currentAnim = 170;
  Place(Vec3f(10, 0.02f, 0));
  EXPECT_EQ(Run(GLISJUMP), GLISMOVE);
  // Its landing played out, it slides.
  command = PCommand_K();
  m->currentAnim = 170;
  EXPECT_EQ(Run(GLISJUMP), GLISMOVE);
}

TEST_F(SlideStates, OnASlideObjectItSlidesUntilItStandsOnSomethingElseOrRises) {
  auto* obstacle = Carry("PLAIN");
  ASSERT_NE(obstacle, nullptr);
  ASSERT_NE(toy, nullptr);
  Node_K* object = NodeOf("PLAIN");
  Sliding(-10);
  EXPECT_EQ(Run(GLISMOVEONOBJECT, true), GLISMOVEONOBJECT) << "no ground node: in the air over it";
  EXPECT_NEAR(m->slideForce.z, 2.0f - 0.1f * m->verySmoothEffectiveSpeed.z, 1e-4f) << "the constant push";
  m->groundHitNode = object->GetNodeHdl();
  EXPECT_EQ(Run(GLISMOVEONOBJECT), WAIT) << "not a slide object";
  toy->classFlags |= 0x10000000;
  EXPECT_TRUE(PST_Tools_IsGlissadeObjectUnder(m));
  EXPECT_EQ(Run(GLISMOVEONOBJECT), GLISMOVEONOBJECT);
  m->SetTotalSpeed(Vec3f(0, 0.5f, 0));
  EXPECT_FALSE(PST_Tools_IsGlissadeObjectUnder(m)) << "rising";
}

TEST_F(SlideStates, AHeadOnObstacleBumpsTheSlideAndAGlancingOneOnlyRumbles) {
  struct Case {
    Vec3f contact;
    float speed;
    MOVE_STATES next;
  } cases[] = {{Vec3f(0, 0, -1), 2, GLISMOVEIMPACT}, {Vec3f(0.6f, 0.3f, -0.8f), 2, GLISMOVE},
               {Vec3f(0, 0, -1), 0.9f, GLISMOVE}};
  for (const Case& c : cases) {
    Sliding(-10, Vec3f(0, 0, c.speed));
    services.effects.clear();
    m->EnableFlag(kObstacle);
    m->sphereContact = 1;
    m->sphereContactVector = c.contact;
    EXPECT_EQ(Run(GLISMOVE), c.next) << c.contact.x << " " << c.speed;
    EXPECT_EQ(Said("vibration 1 255"), c.next == GLISMOVE && c.speed > 1) << c.contact.x;
  }
  EXPECT_EQ(Run(GLISMOVEIMPACT, true), GLISMOVEIMPACT);
  EXPECT_EQ(m->currentAnim, 171);
  EXPECT_EQ(m->totalSpeed, VEC3F_NULL);
  EXPECT_TRUE(Said("vibration 3 255"));
  EXPECT_EQ(Run(GLISMOVEIMPACT), GLISMOVE) << "its animation played";
}

TEST_F(SlideStates, ABlockWithoutTheSlidesTunablesIsReportedOnceAndSlidesNowhere) {
  for (int n = 150; n <= 162; ++n) tunables.Set(n, 0);
  ColLineResult_K hit;
  m->groundFlags = GroundFlags(1);
  EXPECT_FALSE(PST_Tools_IsGlissadeUnder(m, hit, true, 0.1f));
  Place(Vec3f(-10, 0.02f, 0));
  EXPECT_FALSE(PST_Tools_IsGlissadeUnder(m, hit, false, 0.1f));
  EXPECT_TRUE(scope->ConsoleSaid("no tunables 150 to 162 for the slide"));
  EXPECT_EQ(m->groundTunablesReported, 0x1) << "once";
  EXPECT_EQ(Run(GLISMOVE, true), WAIT) << "on ordinary ground";
  // One of them is enough to slide; a NaN leaves the speed as it was.
  tunables.Set(kGravity, std::nanf(""));
  EXPECT_TRUE(PST_Tools_IsGlissadeUnder(m, hit, true, 0.1f));
  Sliding(-10);
  m->SetTotalSpeed(Vec3f(0, 0, 1));
  EXPECT_EQ(Run(GLISMOVE), GLISMOVE);
  EXPECT_EQ(m->slideSpeed, Vec3f(0, 0, 1));
  EXPECT_EQ(m->totalSpeed, Vec3f(0, 0, 1));
}

}  // namespace

}  // namespace slidestatestest
