// The creature's part in the engine's mover pass: the ground and walls it
// records, the zone update's bounded turn, smooth tilt, tail roll, pending
// placements and weight on the physics bodies, and the ground ray and
// position test the states ask.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/scene/World_K.h"
#include "game/creatures/CreaturePhysicsServices_G.h"
#include "tests/support/CreatureMoverKit.h"

namespace creaturecollisionpasstest {

namespace {

constexpr float kFrame = 1.0f / 60;

// Yaw 0 points along +z and a positive yaw swings toward +x, so Dir(0.1f) has a small positive x.
Vec3f Dir(float yaw) { return Vec3f(std::sin(yaw), 0.0f, std::cos(yaw)); }

// Inverse of Dir: atan2 takes x before z to match its convention, so the result lies between -pi
// and pi. Any tilt of the front vector out of the horizontal is ignored.
float YawOf(const Node_K* n) {
  const Vec3f f = n->GetRotInWorld() * VEC3F_FRONT;
  return std::atan2(f.x, f.z);
}

// A physics world that records the force fields laid on it.
class RecordingPhysics : public CreaturePhysicsServices_G {
 public:
  RecordingPhysics() { Install(this); }
  // Installs null instead of restoring an earlier service, so nothing keeps pointing at this
  // object once the test's local goes out of scope.
  ~RecordingPhysics() override { Install(nullptr); }
  RecordingPhysics(const RecordingPhysics&) = delete;
  RecordingPhysics& operator=(const RecordingPhysics&) = delete;
  bool HasPhysicsWorld() const override { return world; }
  void AddForceField(Node_K*, const Vec3f&, const Vec3f& dir, float a, float b, float c,
                     unsigned long flags) const override {
    // Only the first strength is stored, because it is the one that varies between cases; the
    // direction and the remaining arguments are checked here on each call.
    forces.push_back(a);
    EXPECT_EQ(dir, VEC3F_DOWN);
    EXPECT_EQ(b, 0.0f);
    EXPECT_FLOAT_EQ(c, 0.05f);
    EXPECT_EQ(flags, 0x88ul);
  }
  bool world = true;
  // Mutable because the interface's AddForceField is const, yet the recorder has to append to the
  // list.
  mutable std::vector<float> forces;
};

// GoogleTest builds a new fixture for each test, so creature state does not leak between tests. It
// does carry over between the rows of a table inside one test, which is why the loops reset the
// fields they depend on.
class CreatureCollisionPass : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    ASSERT_NE(Load({MoverBody("C", 0, 0, 0), Slab("GROUND", 0)}), nullptr);
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    node = NodeOf("C");
    m->UpdateFastPtrs();
  }
  // One zone update from the node's position to `to` (its own by default).
  void ZoneUpdate(float dt, const Vec3f* to = nullptr) {
    // The zone works on this caller-supplied array, so the array has to outlive the Update call
    // below.
    SeadZoneData_K entries[World_K::kQueryZoneSize];
    SeadZone_K zone(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
    const Vec3f p = node->GetWorldTranslation();
    const Vec3f q = to ? *to : p;
    m->Update(zone, p, q, q + VEC3F_FRONT, dt, 0);
  }

  CreaturesMove_G* m = nullptr;
  Node_K* node = nullptr;
};

// The speed is +x, so a normal with negative x opposes the movement. In WALK the steepness limit
// lies between a normal with y of 0.34 (70 degrees, a wall) and one of 0.71 (45 degrees, not a
// wall). DASH judges by contact height instead, with a limit between 0.05 and 0.1, and there the
// 45 degree slope does count.
TEST_F(CreatureCollisionPass, WhichBodyContactsAreWalls) {
  const float c70 = std::cos(70.0f * 3.14159265f / 180), s70 = std::sin(70.0f * 3.14159265f / 180);
  const float c45 = std::sqrt(0.5f);
  struct Case {
    const char* what;
    MOVE_STATES state;
    Vec3f normal;
    float height;     // of the contact above the frame's position
    uint32_t ground;  // kind, bits 22-25
    bool wall;
  } cases[] = {
      {"70 degrees from down", WALK, Vec3f(-s70, c70, 0), 0.0f, 0, true},
      {"a 45 degree slope", WALK, Vec3f(-c45, c45, 0), 0.0f, 0, false},
      {"a wall the creature moves away from", WALK, Vec3f(1, 0, 0), 0.0f, 0, false},
      {"dash: low contact", DASH, Vec3f(-1, 0, 0), 0.05f, 0, false},
      {"dash: high contact", DASH, Vec3f(-1, 0, 0), 0.1f, 0, true},
      {"dash: high contact on ground kind 8", DASH, Vec3f(-1, 0, 0), 0.1f, 8, false},
      {"dash: a high slope counts", DASH, Vec3f(-c45, c45, 0), 0.1f, 0, true},
  };
  for (const Case& c : cases) {
    // Needed for each row: a wall kept from the previous row would otherwise hide the new contact.
    m->sphereContact = 0;
    m->currentState = c.state;
    m->effectiveSpeed = Vec3f(2, 0, 0);
    m->framePos = Vec3f(0, 1, 0);
    ColSphereResult_K r;
    r.normal = c.normal;
    r.point = Vec3f(0.5f, 1.0f + c.height, 0);
    r.flags = static_cast<uint64_t>(c.ground) << 22;
    // The return value is 1 for walls and non-walls alike; only sphereContact tells them apart.
    EXPECT_EQ(m->UpdateCollisionSphereFlag(r, VEC3F_NULL), 1);
    EXPECT_EQ(m->sphereContact != 0, c.wall) << c.what;
    if (c.wall) {
      EXPECT_EQ(m->sphereContactVector, c.normal) << c.what;
    }
  }
  // The first wall of the frame is the one kept.
  ColSphereResult_K other;
  other.normal = Vec3f(0, 0, -1);
  // The flag is deliberately not cleared here. The table's last row left a wall recorded, so that
  // row must stay a wall for the check below to mean anything.
  m->effectiveSpeed = Vec3f(0, 0, 2);
  m->UpdateCollisionSphereFlag(other, VEC3F_NULL);
  EXPECT_EQ(m->sphereContactVector, Vec3f(-c45, c45, 0));
}

TEST_F(CreatureCollisionPass, TheGroundIsRecordedAndTheLandingAnimationStartsOnce) {
  Node_K* ground = NodeOf("GROUND");
  ColLineResult_K hit;
  hit.node = ground;
  // Bits are set in both halves of the 64-bit word, so the comparison below also catches a copy
  // cut down to 32 bits.
  hit.flags = (static_cast<uint64_t>(0x87E3) << 32) | (8u << 22) | 0x8;
  m->landingAnim = 37;
  EXPECT_EQ(m->UpdateCollisionLineFlag(hit, VEC3F_NULL, 0), 1);
  EXPECT_EQ(m->groundFlags, hit.flags);
  EXPECT_EQ(m->groundHitNode.GetPtr(), ground);
  EXPECT_EQ(m->landingAnim, 37) << "a ground with bit 3 starts no landing";
  // The ull suffix matters: a 32-bit unsigned mask would widen with zeros and wipe the upper half
  // of the flags as well.
  hit.flags &= ~0x8ull;
  m->UpdateCollisionLineFlag(hit, VEC3F_NULL, 0);
  EXPECT_EQ(m->currentAnim, 37);
  EXPECT_EQ(m->landingAnim, 0);
  // Cleared by hand so that a second start of the animation would show up as 37 again.
  m->currentAnim = 0;
  m->UpdateCollisionLineFlag(hit, VEC3F_NULL, 0);
  EXPECT_EQ(m->currentAnim, 0) << "one-shot";
  hit.node = nullptr;
  m->UpdateCollisionLineFlag(hit, VEC3F_NULL, 0);
  EXPECT_TRUE(m->groundHitNode.IsNull());
}

// The largest turn in one update is turnSpeed * dt: 12 / 60 = 0.2, and 6 * 0.1 = 0.6. A wanted
// turn of 0.1 is under the bound and is reached exactly. For an exact reversal both ways round are
// equally long, and the expected result is the positive one.
TEST_F(CreatureCollisionPass, TheTurnIsBoundedAndAFullReversalTurnsAboutUp) {
  struct Case {
    const char* what;
    Vec3f watch;  // the direction wanted, from yaw 0
    float turnSpeed, dt;
    float yaw;  // after one update
  } cases[] = {
      {"a small turn is made whole", Dir(0.1f), 12, kFrame, 0.1f},
      {"left, bounded", Dir(1.0f), 12, kFrame, 0.2f},
      {"right, bounded", Dir(-1.0f), 12, kFrame, -0.2f},
      {"facing exactly away", Vec3f(0, 0, -1), 12, kFrame, 0.2f},
      {"a slower creature", Dir(1.0f), 6, 0.1f, 0.6f},
      {"no time, no turn", Dir(1.0f), 12, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    m->SetMyPosAndRot(VEC3F_NULL, QUAT_NULL, false, false, false);
    m->turnSpeed = c.turnSpeed;
    // The factor 3 shows that only the direction of the watch vector matters, not its length.
    m->SetWatchTotalSpeed(c.watch * 3.0f);
    ZoneUpdate(c.dt);
    EXPECT_NEAR(YawOf(node), c.yaw, 1e-3f) << c.what;
  }
  // Exactly away from a diagonal heading: still about up.
  const Quat diagonal(0, std::sin(0.3926991f), 0, std::cos(0.3926991f));
  m->SetMyPosAndRot(VEC3F_NULL, diagonal, false, false, false);
  // The start yaw is pi/4, since the quaternion holds the half angle pi/8. The turn speed is still
  // 12 from the table's last row, which gives the 0.2 expected below.
  m->SetWatchTotalSpeed(-(diagonal * VEC3F_FRONT));
  ZoneUpdate(kFrame);
  EXPECT_NEAR(YawOf(node), 0.7853982f + 0.2f, 1e-3f);
  // Rules out a reversal made about a horizontal axis, which would tip the creature over.
  EXPECT_NEAR((node->GetRotInWorld() * VEC3F_UP).y, 1.0f, 1e-5f);
  // Turning toward a point until facing it.
  m->SetMyPosAndRot(VEC3F_NULL, QUAT_NULL, false, false, false);
  m->turnSpeed = 12;
  m->SetPositionToFace(Dir(0.5f) * 4.0f);
  // A yaw of 0.5 takes three bounded steps, 0.2 + 0.2 + 0.1. The request may still be pending
  // after the third, so one more update follows before the flag is checked.
  for (int f = 0; f < 3 && m->faceTargetValid; ++f) ZoneUpdate(kFrame);
  EXPECT_NEAR(YawOf(node), 0.5f, 1e-3f);
  ZoneUpdate(kFrame);
  EXPECT_EQ(m->faceTargetValid, 0) << "faced";
}

TEST_F(CreatureCollisionPass, TheTiltClosesAFixedShareOfTheGapPerFrame) {
  const Vec3f slope = Vec3f(1, 1, 0) / std::sqrt(2.0f);
  m->groundUp = slope;
  m->tiltToGroundOnFlag = 1;
  ZoneUpdate(0.033f);
  EXPECT_EQ(m->smoothUp, VEC3F_UP) << "the flag asks for ground contact";
  m->tiltToGround = 1.0f;
  ZoneUpdate(0.033f);
  // The share is 1 - 1/1.12, about 0.107, for a 0.033 s step. From (0, 1, 0) toward (0.707, 0.707,
  // 0) that gives roughly (0.076, 0.969, 0).
  ExpectVecNear(m->smoothUp, VEC3F_UP + (slope - VEC3F_UP) * (1.0f - 1.0f / 1.12f), "one frame", 1e-4f);
  // The blended vector is shorter than 1, about 0.97 here, so it is normalized before being
  // compared with the node's up direction.
  ExpectVecNear(node->GetRotInWorld() * VEC3F_UP, m->smoothUp * (1.0f / m->smoothUp.GetNorm()), "node up", 1e-3f);
}

TEST_F(CreatureCollisionPass, APlayersTailRollsIntoTurnsOnlyWhileWalkingOrRunning) {
  MakePlayer(m);
  struct Case {
    MOVE_STATES state;
    float dt;
    // A turn to positive yaw rolls the tail negative. One 1/60 s step closes 1 - 1.25^(-0.505),
    // about 0.107, of the way to -0.2, giving about -0.021.
    float roll;
  } cases[] = {
      {RUN, kFrame, -0.2f * (1.0f - 1.0f / std::pow(1.25f, kFrame / 0.033f))},
      {WALK, kFrame, -0.2f * (1.0f - 1.0f / std::pow(1.25f, kFrame / 0.033f))},
      {WAIT, kFrame, 0.0f},
      // A frozen mover's step is 0: no turn rate, no roll.
      {RUN, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    m->SetMyPosAndRot(VEC3F_NULL, QUAT_NULL, false, false, false);
    // The roll accumulates over updates, so it starts from 0 to make each row measure a single
    // step.
    m->tailRoll = 0.0f;
    m->currentState = c.state;
    m->SetWatchTotalSpeed(Dir(1.0f));
    ZoneUpdate(c.dt);
    EXPECT_TRUE(std::isfinite(m->tailRoll)) << c.state;
    EXPECT_NEAR(m->tailRoll, c.roll, 1e-5f) << c.state;
  }
}

// The expected force is 1.5 * (9.81 + upward acceleration). At rest that is 14.715, and an
// acceleration of 10 adds 15. Falling does not reduce it, and the 0.0005 s step, which would give
// an acceleration of 2000, counts as rest.
TEST_F(CreatureCollisionPass, APlayerPressesOnThePhysicsBodiesWithItsWeight) {
  RecordingPhysics physics;
  ZoneUpdate(kFrame);
  EXPECT_TRUE(physics.forces.empty()) << "not a player";
  MakePlayer(m);
  struct Case {
    const char* what;
    float dvy;  // change of the vertical speed over the step
    float dt;
    float force;
  } cases[] = {
      {"at rest", 0.0f, kFrame, 14.715f},
      {"falling", -9.81f * kFrame, kFrame, 14.715f},
      {"pushed up at 10", 10.0f * kFrame, kFrame, 29.715f},
      {"a step too short to measure", 1.0f, 0.0005f, 14.715f},
  };
  for (const Case& c : cases) {
    physics.forces.clear();
    // effectiveSpeed2 serves as the previous speed and effectiveSpeed as the current one; the
    // acceleration is their difference over dt.
    m->effectiveSpeed2 = Vec3f(0, 1, 0);
    m->effectiveSpeed = Vec3f(0, 1 + c.dvy, 0);
    ZoneUpdate(c.dt);
    // Fatal on purpose: the next line reads element 0, which must exist.
    ASSERT_EQ(physics.forces.size(), 1u) << c.what;
    EXPECT_NEAR(physics.forces[0], c.force, 1e-3f) << c.what;
  }
  physics.world = false;
  physics.forces.clear();
  ZoneUpdate(kFrame);
  EXPECT_TRUE(physics.forces.empty()) << "no physics world";
}

TEST_F(CreatureCollisionPass, PendingPlacementsAndTheForcedHeight) {
  // A full placement ends the update: the height request stays for the next.
  m->SetPositionToFace(Vec3f(5, 0, 0));
  // The quaternion is a quarter turn about up, so the yaw becomes pi/2 at once, without the
  // per-update turn bound. The pending point to face is dropped along with it.
  m->SetMyFuturePosAndRot(Vec3f(1, 2, 3), Quat(0, 0.7071068f, 0, 0.7071068f), false);
  m->forcedHeight = 4.0f;
  const long moves = game.linkedMoves;
  ZoneUpdate(kFrame);
  ExpectVecNear(node->GetWorldTranslation(), Vec3f(1, 2, 3), "placed");
  EXPECT_NEAR(YawOf(node), 1.5707963f, 1e-4f);
  EXPECT_EQ(m->futurePosRotValid, 0);
  EXPECT_EQ(m->faceTargetValid, 0);
  EXPECT_FLOAT_EQ(m->forcedHeight, 4.0f);
  EXPECT_EQ(game.linkedMoves, moves + 1);

  // The forced height replaces the new position's, once.
  const Vec3f to(1, 0, 3);
  ZoneUpdate(kFrame, &to);
  ExpectVecNear(node->GetWorldTranslation(), Vec3f(1, 4, 3), "forced height");
  // Zero means no height is requested, which is why the next update lands on the plain y of 0.
  EXPECT_FLOAT_EQ(m->forcedHeight, 0.0f);
  ZoneUpdate(kFrame, &to);
  ExpectVecNear(node->GetWorldTranslation(), to, "the pass's own");

  // A position-only placement keeps the bounded turn.
  m->SetMyFuturePos(Vec3f(2, 0, 2), false);
  m->SetWatchTotalSpeed(Dir(0.0f));
  ZoneUpdate(kFrame);
  ExpectVecNear(node->GetWorldTranslation(), Vec3f(2, 0, 2), "position only");
  // The heading is still pi/2 from the full placement, and the same update that places the
  // creature also turns it 0.2 back toward yaw 0.
  EXPECT_NEAR(YawOf(node), 1.5707963f - 0.2f, 1e-3f);
}

TEST_F(CreatureCollisionPass, TheWalkDirectionBlendEndsAfterAFifthOfASecond) {
  const Vec3f east(1, 0, 0), diagonal = Vec3f(1, 0, 1) / std::sqrt(2.0f);
  m->SetWalkDirection(east);
  ZoneUpdate(0.05f);
  ExpectVecNear(m->walkDirSmoothed, east, "a direction from nothing is taken at once");
  for (int f = 1; f <= 4; ++f) {
    // The request lasts one update, so it is renewed on each pass; without that the smoothed
    // direction would drop to null instead of blending.
    m->SetWalkDirection(diagonal);
    ZoneUpdate(0.05f);
    if (f == 3) {
      EXPECT_GT((m->walkDirSmoothed - diagonal).GetNorm(), 0.01f) << "0.15 s";
    }
  }
  ExpectVecNear(m->walkDirSmoothed, diagonal, "0.2 s");
  ZoneUpdate(0.05f);
  EXPECT_EQ(m->walkDirSmoothed, VEC3F_NULL) << "a frame without a request";
}

TEST_F(CreatureCollisionPass, TheGroundRayAndThePositionTest) {
  float distance = -1;
  Vec3f normal;
  // Every output is optional: this call passes null for all of them and still reports the hit.
  EXPECT_TRUE(m->GetCollisionLinesGround(Segment_K(Vec3f(0, 1, 0), VEC3F_DOWN, 2.0f), nullptr, nullptr, false, nullptr));
  ColLineResult_K hit;
  EXPECT_TRUE(m->GetCollisionLinesGround(Segment_K(Vec3f(0, 1, 0), VEC3F_DOWN, 2.0f), &distance, &normal, true, &hit));
  EXPECT_NEAR(distance, 1.0f, 1e-3f);
  ExpectVecNear(normal, VEC3F_UP, "normal");
  EXPECT_EQ(hit.node, NodeOf("GROUND"));
  EXPECT_FALSE(m->GetCollisionLinesGround(Segment_K(Vec3f(0, 5, 0), VEC3F_UP, 2.0f), &distance, nullptr, false, nullptr));
  // The creature's own body is left out while the ray runs, so the ray cannot hit it; the flag
  // must be back afterwards for others to collide with it.
  EXPECT_NE(node->GetFlag() & Node_K::NF_COLLIDABLE, 0ul) << "put back after the ray";

  ColSphereResult_K contact;
  Vec3f clear(0, 3, 0);
  EXPECT_FALSE(m->DoesPositionCollide(clear, contact));
  EXPECT_NE(node->GetFlag() & Node_K::NF_COLLIDABLE, 0ul);
  // The colliding position is tested last because a hit leaves the creature's node non-collidable,
  // unlike the miss above, which would disturb the flag check made there.
  Vec3f sunk(0, -0.4f, 0);
  EXPECT_TRUE(m->DoesPositionCollide(sunk, contact));
  EXPECT_EQ(contact.node, NodeOf("GROUND"));
  EXPECT_EQ(node->GetFlag() & Node_K::NF_COLLIDABLE, 0ul) << "left out until the next parameter update";
}

}  // namespace

}  // namespace creaturecollisionpasstest
