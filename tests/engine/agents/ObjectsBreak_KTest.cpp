// The breaking mover's fragments (their spin and shrink) and the breakable
// agent that owns it: which mover runs while whole, broken and mended.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/agents/Breakable_K.h"
#include "engine/agents/ObjectsBreak_K.h"
#include "engine/core/ClassManager_K.h"
#include "tests/support/MoverFixture.h"

namespace objectsbreak_ktest {

namespace {

// Tests the breaking mover alone, on bare fragment slots stepped by CheckObjectMove, and then
// through a breakable agent that owns it beside its ordinary mover. For the second part Vase puts
// the agent on a node, Break brings it into the broken state, and Suspend, Restore and Reset are
// called to see which mover is active. The outcome rests on two shared facts: the AF_BROKEN flag
// and whether a piece is still in use. Slots must exist before a fragment is added.
class ObjectsBreakTest : public MoverFixture {
 protected:
  void SetUp() override {
    MoverFixture::SetUp();
    ClassManager_K& cm = scope->cm();
    cm.RegisterClass("PlayAnim_K", "Manipulator_K", PlayAnim_K::NewObject);
    cm.RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
    cm.RegisterClass("ObjectsMove_K", "ObjectMove_K", ObjectsMove_K::NewObject);
    cm.RegisterClass("ObjectsBounce_K", "ObjectsMove_K", ObjectsBounce_K::NewObject);
    cm.RegisterClass("ObjectsBreak_K", "ObjectsBounce_K", ObjectsBreak_K::NewObject);
    // It has no factory, since it serves here as a named link between its parent and
    // AnimatedAgent_K.
    cm.RegisterClass("AnimatedMsgAgent_K", "Agent_K", nullptr);
    cm.RegisterClass("AnimatedAgent_K", "AnimatedMsgAgent_K", AnimatedAgent_K::NewObject);
    cm.RegisterClass("MovingAgent_K", "AnimatedAgent_K", MovingAgent_K::NewObject);
    cm.RegisterClass("Throwable_K", "MovingAgent_K", Throwable_K::NewObject);
    cm.RegisterClass("Breakable_K", "Throwable_K", Breakable_K::NewObject);
    // Runs last, when the whole chain of parents is registered.
    Breakable_K::InitClass();
  }

  // A breaking mover with n fragment slots and no skeleton behind them.
  ObjectsBreak_K* Breaker(long n) {
    auto* b = Make<ObjectsBreak_K>("ObjectsBreak_K");
    b->SetNodeObjectNb(n);
    return b;
  }
  static ObjectMove Fragment(const Vec3f& speed, uint64_t flags) {
    ObjectMove p;
    p.speed = speed;
    p.flags = flags;
    return p;
  }

  // A breakable agent on the node "VASE" with a fragment slot to break into.
  Breakable_K* Vase() {
    auto* a = dynamic_cast<Breakable_K*>(agents->sm().NewAgent("Breakable_K").GetPtr());
    // The cast gives null if the agent could not be made or has another type. The tests assert on
    // the returned pointer.
    if (!a) return nullptr;
    Node_KHdl h = NodeOf("VASE")->GetNodeHdl();
    a->UseNode(h);
    if (ObjectsBreak_K* b = a->GetBreaker()) b->SetNodeObjectNb(2);
    return a;
  }
  // What the game's breaking code does, in short.
  static void Break(Breakable_K* a) {
    // The flag and the fragment come before Suspend, which then turns the object's own mover off
    // and the breaker on. With no piece in use the breaker would stay off.
    a->classFlags |= Breakable_K::AF_BROKEN;
    a->GetBreaker()->AddFragment(Fragment({0, 2, 0}, ObjectsMove_K::kSpin));
    a->Suspend();
  }
};

TEST_F(ObjectsBreakTest, AFragmentSpinsAtItsRateAboutTheAxisAcrossItsFlight) {
  struct Case {
    Vec3f speed;
    // The expected axis is z cross the speed, made unit length: for (0, 5, 0) that is (-5, 0, 0),
    // so (-1, 0, 0). A speed along z gives zero and so no axis.
    Vec3f axis;  // zero: no spin
  } cases[] = {
      {{0, 5, 0}, {-1, 0, 0}},
      // Slanted: the rate holds although only 0.6 of the motion lies across z.
      {{0, 3, 4}, {-1, 0, 0}},
      {{4, 0, 0}, {0, 1, 0}},
      {{0, 0, 5}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed.y * 10 + c.speed.z);
    ObjectsBreak_K* b = Breaker(1);
    const long k = b->AddFragment(Fragment(c.speed, ObjectsMove_K::kSpin));
    ASSERT_EQ(k, 0);
    // Thirty steps make one second, so the angle reached equals the spin rate.
    for (int f = 0; f < 30; ++f) ASSERT_TRUE(b->CheckObjectMove(k, 1.0f / 30));
    const Quat q = b->GetCurrentRot(k);
    // The absolute value treats q and -q as the same rotation, and the minimum keeps rounding from
    // taking acos out of its range.
    const float angle = 2 * std::acos(std::min(1.0f, std::fabs(q.w)));
    // Without a turn the sine below would be zero, and the axis could not be divided out.
    if (c.axis.GetNorm2() == 0) {
      EXPECT_NEAR(angle, 0.0f, 1e-5f);
      continue;
    }
    EXPECT_NEAR(angle, ObjectsBreak_K::kSpinRate, 1e-3f);
    // The sign follows w, so a quaternion stored as -q still yields the axis in the right
    // direction.
    const float s = std::sin(angle / 2) * (q.w < 0 ? -1.0f : 1.0f);
    EXPECT_NEAR(q.x / s, c.axis.x, 1e-4f);
    EXPECT_NEAR(q.y / s, c.axis.y, 1e-4f);
    EXPECT_NEAR(q.z / s, c.axis.z, 1e-4f);
  }
}

TEST_F(ObjectsBreakTest, AShrinkingFragmentVanishesJustBeforeItsShrinkEnds) {
  ObjectsBreak_K* b = Breaker(1);
  ObjectMove p = Fragment(VEC3F_NULL, ObjectsMove_K::kShrink);
  p.shrinkStart = 0.5f;
  p.shrinkTime = 1.0f;
  // The fragment starts at scale 2 and shrinks in a straight line from 0.5 to 1.5 seconds: at 1.0
  // it is 1, at 1.4992 it is 0.0016 and at 1.4996 it is 0.0008, under the limit of 0.001.
  const long k = b->AddFragment(p, 2.0f);
  b->SetBreakTime(1.0f);
  // A step of zero time leaves the break time as the one input to the scale.
  EXPECT_TRUE(b->CheckObjectMove(k, 0.0f));
  EXPECT_NEAR(b->GetCurrentScale(k), 1.0f, 1e-5f) << "half way down from 2";
  b->SetBreakTime(1.4992f);
  EXPECT_TRUE(b->CheckObjectMove(k, 0.0f));
  EXPECT_TRUE(b->IsPieceInUse(k));
  b->SetBreakTime(1.4996f);
  EXPECT_FALSE(b->CheckObjectMove(k, 0.0f));
  EXPECT_FALSE(b->IsPieceInUse(k)) << "below 0.001 before 0.5 + 1.0";
  EXPECT_FALSE(b->IsVisible());
  // The break time runs with the mover's own update.
  b->SetBreakTime(0.0f);
  b->Update(0.25f);
  EXPECT_FLOAT_EQ(b->GetBreakTime(), 0.25f);
}

TEST_F(ObjectsBreakTest, ABrokenObjectKeepsItsOwnMoverOffAndRunsThePiecesOnlyWhileAnyIsInUse) {
  ASSERT_NE(Load({MoverBody("VASE", 0, 1, 0), Slab("FLOOR", 0)}), nullptr);
  Breakable_K* a = Vase();
  ASSERT_NE(a, nullptr);
  ObjectMove_K* own = a->GetObjectMove().GetPtr();
  ObjectsBreak_K* breaker = a->GetBreaker();
  ASSERT_TRUE(own && breaker);
  EXPECT_NE(dynamic_cast<ObjectThrow_K*>(own), nullptr);
  EXPECT_EQ(ObjectThrow_KHdl(breaker->GetSource()).GetPtr(), own);

  // Whole: restored like any throwable.
  a->Restore();
  EXPECT_TRUE(own->IsActive());

  Break(a);
  EXPECT_FALSE(own->IsActive());
  EXPECT_TRUE(breaker->IsActive());
  a->Restore();
  EXPECT_FALSE(own->IsActive()) << "a broken object's mover never restarts";
  EXPECT_TRUE(breaker->IsActive());

  // Every piece at rest: both stay off.
  breaker->RemoveObjectMove(0);
  a->Restore();
  EXPECT_FALSE(own->IsActive());
  EXPECT_FALSE(breaker->IsActive());
  a->Suspend();
  EXPECT_FALSE(breaker->IsActive());
}

TEST_F(ObjectsBreakTest, ResetMendsABrokenObjectAndStopsItsPieces) {
  ASSERT_NE(Load({MoverBody("VASE", 0, 1, 0), Slab("FLOOR", 0)}), nullptr);
  Breakable_K* a = Vase();
  ASSERT_NE(a, nullptr);
  Break(a);
  ObjectsBreak_K* breaker = a->GetBreaker();
  ASSERT_EQ(breaker->GetNbPiecesInUse(), 1);
  // Reset must clear the broken flag as well as the pieces, or the Restore below would keep the
  // object's own mover off.
  a->Reset();
  EXPECT_FALSE(a->classFlags & Breakable_K::AF_BROKEN);
  EXPECT_EQ(breaker->GetNbPiecesInUse(), 0);
  EXPECT_FALSE(breaker->IsActive());
  a->Restore();
  EXPECT_TRUE(a->GetObjectMove().GetPtr()->IsActive());
  EXPECT_FALSE(breaker->IsActive());

  // In flight after a throw, suspension changes nothing.
  Break(a);
  a->classFlags |= MovingAgent_K::AF_IN_FLIGHT;
  // The two movers are set by hand to the opposite of what Suspend gives a broken object, so
  // finding them unchanged shows that the flight flag takes precedence.
  a->GetObjectMove().GetPtr()->Activate();
  breaker->Deactivate();
  a->Suspend();
  EXPECT_TRUE(a->GetObjectMove().GetPtr()->IsActive());
  EXPECT_FALSE(breaker->IsActive());
}

}  // namespace

}  // namespace objectsbreak_ktest
