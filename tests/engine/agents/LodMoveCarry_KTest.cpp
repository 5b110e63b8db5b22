// The level-of-detail mover's carrying: what the pick-up test takes, the
// lift to the carry bone, what the held object keeps of its rotation, the
// messages, and the throw's release point and speed.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/agents/LodMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/LodMoverKit.h"
#include "tests/support/MoverFixture.h"

namespace lodmovecarry_ktest {

namespace {

constexpr uint64_t kAlignToBone = MoverLow(0x800000);
constexpr uint64_t kHeld = MoverHigh(0x20);
constexpr uint64_t kThrown = MoverHigh(0x40);
const Vec3f kBone(0, 1.2f, 0.5f);

// A carriable: a level of detail whose sphere the collect sphere meets
// (surface bit 0x8000), with its own ground sphere.
MoverLodSpec Carriable(const std::string& name, float x, float y, float z) {
  MoverLodSpec m;
  m.name = name;
  m.x = x;
  m.y = y;
  m.z = z;
  m.spheres = {{"", 0, 0.3f, 0, 0.3f, 0x8000}, {"DURL", 0, 0.3f, 0, 0.3f}};
  return m;
}

class LodMoveCarryTest : public MoverFixture {
 protected:
  void SetUp() override {
    MoverFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    cm.RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
    RegisterLodMoverKit(cm);
  }

  // The node's agent with its mover of the class.
  template <class M>
  M* Body(const char* node, const char* moverClass) {
    Node_K* n = NodeOf(node);
    if (!n) return nullptr;
    Node_KHdl h = n->GetNodeHdl();
    auto* agent = dynamic_cast<CarryToy_K*>(agents->sm().NewAgent("CarryToy_K").GetPtr());
    auto* m = dynamic_cast<M*>(Keep(moverClass));
    if (!agent || !m) return nullptr;
    agent->UseNode(h);
    agent->Adopt(m);
    m->SetNodeObject(h, 0);
    toys[node] = agent;
    return m;
  }

  // The carrier "C" at the origin with its skeleton.
  TestLodMove_K* Carrier() {
    TestLodMove_K* c = Body<TestLodMove_K>("C", "TestLodMove_K");
    if (c) c->UseSkeleton(MakeTestSkeleton(scope->cm(), "CSKEL", 18, {{17, kBone}}));
    return c;
  }

  void PickUp(LodMove_K* m) {
    SeadZoneData_K entries[World_K::kQueryZoneSize];
    SeadZone_K zone(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
    zone.SetWorld(world);
    const Vec3f p = m->GetPos(0);
    m->UpdateCollisionCarrying(zone, p, p);
    zone.Flush();
  }

  // One frame of the carrier standing at pos with rotation rot: its
  // collision disable advances the carry timer, then it is placed.
  void Frame(LodMove_K* m, float dt, const Vec3f& pos = VEC3F_NULL, const Quat& rot = QUAT_NULL) {
    m->DisableCollision(world, dt, 0);
    SeadZoneData_K entries[World_K::kQueryZoneSize];
    SeadZone_K zone(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
    zone.SetWorld(world);
    m->RestoreCollision(zone, 0);
    m->SetPosAndRot(pos, rot, 0);
    if (Node_K* n = m->GetNode(0).GetPtr()) n->Update();
  }

  static Quat Yaw(float radians) { return Quat(0, std::sin(radians / 2), 0, std::cos(radians / 2)); }
  static void ExpectNear(const Vec3f& a, const Vec3f& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
  }

  std::map<std::string, CarryToy_K*> toys;
};

TEST_F(LodMoveCarryTest, ThePickUpTakesTheNearerCarriableUnlessAnAgentRefuses) {
  // A is 0.7 ahead, B 0.75 behind: both touch the collect sphere, A nearer.
  ASSERT_NE(Load({MoverBody("C", 0, 0, 0), Carriable("A", 0, 0, 0.7f), Carriable("B", 0, 0, -0.75f)}), nullptr);
  TestLodMove_K* c = Carrier();
  ObjectThrow_K* a = Body<ObjectThrow_K>("A", "ObjectThrow_K");
  ObjectThrow_K* b = Body<ObjectThrow_K>("B", "ObjectThrow_K");
  ASSERT_TRUE(c && a && b);
  struct Case {
    const char* what;
    unsigned long long carrierAnswer, aAnswer;
    ObjectThrow_K* taken;
  } cases[] = {
      {"both agree: the nearer", 2, 2, a},
      {"the carrier refuses", 1, 2, nullptr},
      {"the nearer's agent refuses: nothing", 2, 1, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    toys["C"]->answer = k.carrierAnswer;
    toys["A"]->answer = k.aAnswer;
    PickUp(c);
    EXPECT_EQ(c->GetCarryCandidate().node, NodeOf("A"));
    EXPECT_EQ(c->GetCarrying().GetPtr(), k.taken);
    if (k.taken) {
      EXPECT_EQ(k.taken->GetCarrier().GetPtr(), c);
    }
    c->SetCarrying(ObjectThrow_KHdl());
  }
}

TEST_F(LodMoveCarryTest, ALodMoverIsTakenDespiteACarrierOrAPartnerAnotherMoverIsNot) {
  ASSERT_NE(Load({MoverBody("C", 0, 0, 0), Carriable("A", 0, 0, 0.7f), MoverBody("OTHER", 8, 0, 8)}), nullptr);
  TestLodMove_K* c = Carrier();
  ObjectThrow_K* other = Body<ObjectThrow_K>("OTHER", "ObjectThrow_K");
  for (const char* cls : {"ObjectThrow_K", "TestLodMove_K"}) {
    SCOPED_TRACE(cls);
    ObjectThrow_K* a = Body<ObjectThrow_K>("A", cls);
    ASSERT_TRUE(c && a && other);
    const bool lod = std::string(cls) == "TestLodMove_K";
    a->SetCollisionPartner(ObjectMove_KHdl(other->GetHandle()));
    PickUp(c);
    EXPECT_EQ(c->GetCarrying().GetPtr(), lod ? a : nullptr);
    c->SetCarrying(ObjectThrow_KHdl());
    a->SetCollisionPartner(ObjectMove_KHdl());
  }
}

TEST_F(LodMoveCarryTest, TheLiftReachesTheBoneAfterTwoTenthsWithZeroSpeedThenFollowsIt) {
  ASSERT_NE(Load({MoverBody("C", 0, 0, 0), Carriable("A", 0.3f, 0, 0.6f)}), nullptr);
  TestLodMove_K* c = Carrier();
  ObjectThrow_K* a = Body<ObjectThrow_K>("A", "ObjectThrow_K");
  Node_K* an = NodeOf("A");
  const Vec3f start = an->GetWorldTranslation();
  c->SetCarrying(ObjectThrow_KHdl(a->GetHandle()));
  Frame(c, 0);
  ExpectNear(an->GetWorldTranslation(), start);  // the lift starts where the object stands
  std::vector<Vec3f> path;
  for (int f = 1; f <= 8; ++f) {
    Frame(c, 0.025f);
    path.push_back(an->GetWorldTranslation());
  }
  ExpectNear(path[7], kBone, 1e-4f);
  EXPECT_LT((path[7] - path[6]).GetNorm(), 0.25f * (path[4] - path[3]).GetNorm()) << "it slows down to the bone";
  // Held: it follows the bone as the carrier moves and turns.
  const Vec3f at(2, 0, 3);
  const Quat turn = Yaw(1.0f);
  Frame(c, 0.025f, at, turn);
  EXPECT_TRUE(a->HasFlag(kHeld));
  ExpectNear(an->GetWorldTranslation(), at + turn * kBone, 1e-4f);
  EXPECT_EQ(Heard(toys["C"]), std::vector<int>{61});
  EXPECT_EQ(Heard(toys["A"]), (std::vector<int>{63, 64}));
}

TEST_F(LodMoveCarryTest, WithoutFullAlignmentTheHeldObjectKeepsItsYawRelativeToTheCarrier) {
  ASSERT_NE(Load({MoverBody("C", 0, 0, 0), Carriable("A", 0, 0, 0.6f)}), nullptr);
  TestLodMove_K* c = Carrier();
  ObjectThrow_K* a = Body<ObjectThrow_K>("A", "ObjectThrow_K");
  Node_K* an = NodeOf("A");
  for (bool align : {true, false}) {
    SCOPED_TRACE(align);
    an->SetFromWorldTransRot(Vec3f(0, 0, 0.6f), Yaw(0.5f));
    an->Update();
    if (align)
      a->EnableFlag(kAlignToBone);
    else
      a->DisableFlag(kAlignToBone);
    c->SetCarrying(ObjectThrow_KHdl(a->GetHandle()));
    for (int f = 0; f < 10; ++f) Frame(c, 0.05f, VEC3F_NULL, Yaw(0.25f));
    const Vec3f forward = an->GetRotInWorld() * VEC3F_FRONT;
    // Picked up at yaw 0.5 by a carrier at 0.25: 0.25 relative, kept.
    EXPECT_NEAR(std::atan2(forward.x, forward.z), align ? 0.25f : 0.5f, 2e-3f);
    c->SetCarrying(ObjectThrow_KHdl());
  }
}

TEST_F(LodMoveCarryTest, TheThrowStartsClearOfAWallWithTheAxisAngleTurnOfItsSpeed) {
  // A wall whose face is at z = 1.4.
  MoverLodSpec wall;
  wall.name = "WALL";
  wall.z = 2.0f;
  wall.boxes = {{0, 1, 0, 3, 1, 0.6f, 0x3}};
  ASSERT_NE(Load({MoverBody("C", 0, 0, 0), Carriable("A", 0, 0, 0.6f), wall}), nullptr);
  TestLodMove_K* c = Carrier();
  ObjectThrow_K* a = Body<ObjectThrow_K>("A", "ObjectThrow_K");
  ASSERT_TRUE(c && a);
  struct Case {
    const char* what;
    float yaw, angle, speed;
    bool againstWall;
  } cases[] = {
      {"level, along z, into the wall", 0, 0, 6, true},
      {"turned away, thrown upward", 3.14159265f, 0.6f, 4, false},
      {"quarter turn, steep", 1.5707963f, -1.2f, 5, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The bone reaches 0.5 ahead and 1.2 up: from 0.7 the held object
    // (radius 0.3) sticks 0.1 into the wall unless the carrier turned.
    const Vec3f at(0, 0, 0.7f);
    c->SetCarrying(ObjectThrow_KHdl(a->GetHandle()));
    for (int f = 0; f < 6; ++f) Frame(c, 0.05f, at, Yaw(k.yaw));
    ASSERT_TRUE(a->HasFlag(kHeld));
    toys["A"]->FlushAllMessages(false);
    ObjectMoveData_K d;
    d.throwSpeed[0] = k.speed;
    d.throwAngle[0] = k.angle;
    c->ThrowCarrying(&d, -1);
    const glm::vec3 v = glm::angleAxis(k.angle, glm::vec3(1, 0, 0)) * glm::vec3(0, 0, k.speed);
    ExpectNear(d.speed, Yaw(k.yaw) * K(v), 3e-3f * k.speed);  // table trigonometry
    EXPECT_EQ(d.thrower.GetPtr(), c);
    EXPECT_TRUE(a->HasFlag(kThrown));
    EXPECT_EQ(c->GetCarrying().GetPtr(), nullptr);
    EXPECT_EQ(c->GetCollisionPartner().GetPtr(), a) << "the two do not collide until apart";
    EXPECT_EQ(Heard(toys["A"]), std::vector<int>{65});
    const Vec3f p = a->GetPos(0);
    if (k.againstWall) {
      // The sphere (radius 0.3) touches the face at 1.4, then 0.02 more.
      EXPECT_NEAR(p.z, 1.4f - 0.3f - 0.02f, 2e-3f);
    } else {
      ExpectNear(p, at + Yaw(k.yaw) * kBone, 1e-3f);
    }
    a->Abort();
    a->SetCollisionPartner(ObjectMove_KHdl());
    c->SetCollisionPartner(ObjectMove_KHdl());
  }
}

TEST_F(LodMoveCarryTest, ACarryLoopIsRefusedAndAMissingBoneDropsTheLink) {
  ASSERT_NE(Load({MoverBody("C", 0, 0, 0), MoverBody("D", 0, 0, 0.7f)}), nullptr);
  TestLodMove_K* c = Carrier();
  TestLodMove_K* d = Body<TestLodMove_K>("D", "TestLodMove_K");
  ASSERT_TRUE(c && d);
  d->UseSkeleton(MakeTestSkeleton(scope->cm(), "DSKEL", 18, {{17, kBone}}));
  // D carries C: C's pick-up of D would close a loop.
  d->SetCarrying(ObjectThrow_KHdl(c->GetHandle()));
  auto* collect = NodeOf("D");
  ASSERT_NE(collect, nullptr);
  PickUp(c);
  EXPECT_EQ(c->GetCarrying().GetPtr(), nullptr);
  // Forced by the game, the loop is broken on the first placement instead
  // of placing one another for ever.
  c->SetCarrying(ObjectThrow_KHdl(d->GetHandle()));
  d->SetCarrying(ObjectThrow_KHdl(c->GetHandle()));
  Frame(c, 0.05f);
  EXPECT_TRUE(c->GetCarrying().GetPtr() == nullptr || d->GetCarrying().GetPtr() == nullptr);
  // A carrier without bone 17 lets go without a word.
  d->SetCarrying(ObjectThrow_KHdl());
  c->SetCarrying(ObjectThrow_KHdl());
  c->UseSkeleton(MakeTestSkeleton(scope->cm(), "SHORT", 10, {}));
  c->SetCarrying(ObjectThrow_KHdl(d->GetHandle()));
  toys["C"]->FlushAllMessages(false);
  Frame(c, 0.05f);
  EXPECT_EQ(c->GetCarrying().GetPtr(), nullptr);
  EXPECT_TRUE(Heard(toys["C"]).empty());
}

}  // namespace

}  // namespace lodmovecarry_ktest
