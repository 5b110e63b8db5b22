/*
 * Exercises the mover's own state and motion without collision: flags, the starting pose, links
 * between nodes, a plain step by speed, and gotos along a curve, a spline or between rotations.
 * Each test starts with three bodies at x = 0, 10 and -10 and a mover on the middle one. Gotos are
 * advanced through Step, which computes a position and writes it back to the node, so that the
 * next call continues from there. What the mover reports is read from the messages waiting at the
 * fixture's agent, and their order is part of what is checked.
 */
#include "engine/agents/ObjectMove_K.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/Spline_K.h"
#include "tests/support/MoverFixture.h"

namespace objectmove_ktest {

namespace {

constexpr float kNoParam = -1612.0f;

class ObjectMoveTest : public MoverFixture {
 protected:
  void SetUp() override {
    MoverFixture::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the mover
    // and the three nodes without checking them again.
    ASSERT_NE(Load({MoverBody("M", 0, 0, 0), MoverBody("P", 10, 0, 0), MoverBody("Q", -10, 0, 0)}), nullptr);
    mover = Carry("M");
    ASSERT_NE(mover, nullptr);
  }

  static void ExpectNear(const Vec3f& got, const Vec3f& want, const char* what, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
  }

  // One goto step from where the node is; the new position is put in place.
  Vec3f Step(float dt, Vec3f* dir = nullptr) {
    const Vec3f pos = mover->GetPos(0);
    Vec3f newPos, d;
    mover->ComputeNewPos(pos, newPos, d, dt, 0);
    mover->SetPos(newPos, 0);
    // The node is refreshed so that the GetPos at the start of the next step reads the position
    // just set.
    mover->GetNode(0).GetPtr()->Update();
    if (dir) *dir = d;
    return newPos;
  }

  ObjectMove_K* mover = nullptr;
};

TEST_F(ObjectMoveTest, InitSetsTheDefaultFlagsAndResetKeepsOnlyTheTwoRegistryBits) {
  EXPECT_EQ(mover->GetFlag(0), MoverLow(0x3C000));
  EXPECT_EQ(mover->GetGroup(), 6);
  EXPECT_FLOAT_EQ(mover->GetShadowHeight(), -1.0f);
  // The low bits 0x4 and 0x8 are the two that survive. The third case sets them among many others
  // and ends with 0x3C000 | 0x4 | 0x8 = 0x3C00C; the high half is lost entirely.
  struct Case {
    uint64_t before, after;
  } cases[] = {
      {MoverLow(0x4), MoverLow(0x3C004)},
      {MoverLow(0x8) | MoverHigh(0x40), MoverLow(0x3C008)},
      {MoverLow(0x4 | 0x8 | 0x2000 | 0x1 | 0x1000000) | MoverHigh(0xFFFFFFFF), MoverLow(0x3C00C)},
      {0, MoverLow(0x3C000)},
  };
  for (const Case& c : cases) {
    mover->DisableFlag(~0ull);
    mover->EnableFlag(c.before);
    mover->SetSpeed(Vec3f(1, 2, 3));
    mover->Reset();
    EXPECT_EQ(mover->GetFlag(0), c.after) << std::hex << c.before;
    EXPECT_TRUE(mover->GetSpeed() == VEC3F_NULL);
  }
}

TEST_F(ObjectMoveTest, EveryPieceButTheStartingPoseActsOnTheNodeOfPieceZero) {
  Node_K* m = NodeOf("M");
  EXPECT_EQ(&mover->GetNode(3), &mover->GetNode(0));
  EXPECT_EQ(mover->GetNode(5).GetPtr(), m);
  mover->SetPos(Vec3f(1, 2, 3), 3);
  m->Update();
  ExpectNear(mover->GetPos(5), Vec3f(1, 2, 3), "a position set for piece 3 is read for piece 5");
  mover->EnableNodeFlag(0x100000, 5);
  EXPECT_EQ(mover->IsNodeFlag(0x100000, 3), 0x100000ul);
  mover->DisableNodeFlag(0x100000, 3);
  EXPECT_EQ(mover->IsNodeFlag(0x100000, 0), 0ul);

  // The starting pose grows to hold the pieces it is asked for; the first
  // entry stays as it was stored.
  mover->StoreStartingPos(2);
  // Asking for piece 2 makes the list three long, as the piece number is an index that counts from
  // 0.
  ASSERT_EQ(mover->GetNbPieces(), 3);
  ExpectNear(mover->GetStartingPos(2), Vec3f(1, 2, 3), "piece 2");
  ExpectNear(mover->GetStartingPos(0), Vec3f(0, 0, 0), "piece 0 as stored when the mover took the node");
  EXPECT_EQ(mover->GetStartingParent(2).GetPtr(), m->GetParent());

  mover->SetPos(Vec3f(5, 5, 5), 0);
  m->Update();
  mover->RestoreStartingPos(2);
  ExpectNear(mover->GetPos(0), Vec3f(1, 2, 3), "restored from piece 2");
  mover->RestoreStartingPos(0);
  ExpectNear(mover->GetPos(0), Vec3f(0, 0, 0), "restored from piece 0");
  // A piece never stored has no parent to go back under: the node stays.
  mover->SetSpeed(Vec3f(1, 0, 0));
  // Even with no pose to go back to, the call still stops the mover, which is why a speed is set
  // first.
  mover->RestoreStartingPos(9);
  ExpectNear(mover->GetPos(0), Vec3f(0, 0, 0), "piece 9");
  EXPECT_TRUE(mover->GetSpeed() == VEC3F_NULL);
}

TEST_F(ObjectMoveTest, ResetPutsTheNodeBackUnderItsStartingParentWithItsStartingPose) {
  Node_K* m = NodeOf("M");
  Node_K* p = NodeOf("P");
  Node_K* root = m->GetParent();
  // The node is moved below another parent before its pose is changed, so the reset has to undo
  // both: a starting pose applied under P would end up 10 units off in x.
  mover->ChangeLink(mover->GetNode(0), p, true, 0);
  ASSERT_EQ(m->GetParent(), p);
  mover->SetPosAndRot(Vec3f(4, 4, 4), Quat(0, 0.7071068f, 0, 0.7071068f), 0);
  m->Update();
  mover->Reset();
  EXPECT_EQ(m->GetParent(), root);
  ExpectNear(mover->GetPos(0), Vec3f(0, 0, 0), "position");
  EXPECT_NEAR(mover->GetRot(0).w, 1.0f, 1e-5f);
}

TEST_F(ObjectMoveTest, ChangeLinkKeepsTheWorldTransformAndLeavesANodeThatMayNotBeRelinked) {
  Node_K* m = NodeOf("M");
  Node_K* p = NodeOf("P");
  Node_K* root = m->GetParent();
  mover->SetPos(Vec3f(2, 1, 0), 0);
  m->Update();
  m->EnableFlag(0x80000);
  mover->ChangeLink(mover->GetNode(0), p, true, 0);
  EXPECT_EQ(m->GetParent(), root) << "flag 0x80000: nothing changes";
  m->DisableFlag(0x80000);
  mover->ChangeLink(mover->GetNode(0), p, true, 0);
  EXPECT_EQ(m->GetParent(), p);
  ExpectNear(mover->GetPos(0), Vec3f(2, 1, 0), "world position kept");
  ExpectNear(m->GetTranslation(), Vec3f(-8, 1, 0), "local to P");
}

TEST_F(ObjectMoveTest, AFatherThatWentAwayLeavesTheNodeUnderTheRootFallingWithGravity) {
  Node_K* m = NodeOf("M");
  Node_K* p = NodeOf("P");
  Node_K* q = NodeOf("Q");
  Node_K* root = m->GetParent();
  // root > P > Q > M
  mover->ChangeLink(q->GetNodeHdl(), p, true, 0);
  // M is linked below Q after Q is below P, which gives a chain with a grandparent. The node must
  // then go to the root, and not just one level up to P.
  mover->ChangeLink(mover->GetNode(0), q, true, 0);
  mover->SetPos(Vec3f(3, 2, 1), 0);
  m->Update();
  mover->FatherUnLinked(0);
  EXPECT_EQ(m->GetParent(), root);
  ExpectNear(mover->GetPos(0), Vec3f(3, 2, 1), "world position kept");
  ExpectNear(mover->GetLastEffectiveAccel(0), Vec3f(0, -9.8f, 0), "acceleration");
}

TEST_F(ObjectMoveTest, AMoveStepClearsThePerStepFlagsAndMovesBySpeed) {
  // Of these bits, low 0x400 and 0x2000 and high 0x100 outlast the step; the others are cleared at
  // its start. A flag that must last from step to step therefore cannot be one of the cleared
  // ones.
  mover->EnableFlag(MoverLow(0x1 | 0x2 | 0x80 | 0x100 | 0x200 | 0x400 | 0x2000) | MoverHigh(0x100 | 0x400 | 0x80000));
  mover->SetSpeed(Vec3f(2, 0, -4));
  Vec3f newPos, dir;
  // The step starts from the position passed in, not from the node at the origin: (1, 1, 1) + 0.5
  // x (2, 0, -4) = (2, 1, -1).
  mover->ComputeNewPos(Vec3f(1, 1, 1), newPos, dir, 0.5f, 0);
  EXPECT_EQ(mover->GetFlag(0), MoverLow(0x3C000 | 0x400 | 0x2000) | MoverHigh(0x100));
  ExpectNear(newPos, Vec3f(2, 1, -1), "position + speed x dt");
  ExpectNear(dir, Vec3f(0, 0, 1), "the node's forward axis");
  // The manipulator's own update stops the base mover.
  mover->Update(0.1f);
  EXPECT_TRUE(mover->GetSpeed() == VEC3F_NULL);
}

TEST_F(ObjectMoveTest, AGotoAlongACurveClampsItsRatioAndTellsEachStepThenTheEnd) {
  ObjectMoveGoto_K go;
  go.duration = 1.0f;
  // P(t) = (10, 0, 0) t + (0, 0, 5): the ratio is read off x.
  go.curve[2] = Vec3f(10, 0, 0);
  go.curve[3] = Vec3f(0, 0, 5);
  go.faceMotion = true;
  mover->StartGoto(go);
  ASSERT_TRUE(mover->IsInGoto());
  // A step uses the time reached before it, then adds its own. The first is therefore at ratio 0,
  // raised to 0.001, and the fifth at 1, lowered to 0.999999. The sixth sends the end and stays at
  // the clamped ratio.
  const float expected[] = {0.001f, 0.25f, 0.5f, 0.75f, 0.999999f, 0.999999f};
  for (float r : expected) {
    Vec3f dir;
    const Vec3f at = Step(0.25f, &dir);
    EXPECT_NEAR(at.x, 10 * r, 1e-4f) << r;
    EXPECT_NEAR(at.z, 5.0f, 1e-5f) << r;
    if (r > 0.01f && r < 0.9f) ExpectNear(dir, Vec3f(1, 0, 0), "facing the motion");
  }
  EXPECT_FALSE(mover->IsInGoto());
  // Five steps told with the curve's length so far, then the end.
  const std::vector<int> heard = Heard(toy);
  EXPECT_EQ(heard, (std::vector<int>{52, 52, 52, 52, 52, 54}));
  const ABC_Message* m = toy->GetIncomingMessages();
  ASSERT_NE(m, nullptr);
  // The first message belongs to the ratio 0.001, so the second is read: a quarter of a line of
  // length 10 is 2.5.
  m = m->next;
  EXPECT_NEAR(m->param, 2.5f, 0.01f) << "length of the curve up to a quarter";
  EXPECT_EQ(m->sender, mover->GetHandle());
}

TEST_F(ObjectMoveTest, AGotoAlongASplineTellsTheNewSegmentOnceAndFadesItsOffsetToNothing) {
  auto* spline = Make<Spline_K>("Spline_K");
  ASSERT_NE(spline, nullptr);
  SplinePointArray_K points;
  points.Add(Vec3f(0, 0, 0));
  points.Add(Vec3f(10, 0, 0));
  points.Add(Vec3f(20, 0, 0));
  spline->BuildSpline(points);
  Node_K* p = NodeOf("P");
  Node_K* path = NodeOf("Q");
  path->SetObject(spline);
  // The path node is brought to the origin, so the points of the spline are world positions as
  // well.
  path->SetFromWorldTrans(Vec3f(0, 0, 0));
  path->Update();
  ObjectMoveGoto_K go;
  go.duration = 2.0f;
  go.spline = path->GetNodeHdl();
  go.offset = Vec3f(0, 1, 0);
  go.fadeOffset = true;
  go.target = p->GetNodeHdl();
  mover->StartGoto(go);
  // The offset fades over the first second and stays gone on the two steps
  // that carry the end mark.
  const float fades[] = {1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f};
  for (float f : fades) {
    const Vec3f at = Step(0.5f);
    EXPECT_NEAR(at.y, -f, 1e-5f) << f;
  }
  EXPECT_FALSE(mover->IsInGoto());
  std::vector<int> heard = Heard(toy);
  // Three points make two segments, so there is one passage from one to the next in the whole
  // goto.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), 53), 1);
  EXPECT_EQ(heard.back(), 54);
  EXPECT_TRUE(mover->GetNode(0).IsValid());
}

TEST_F(ObjectMoveTest, AnAbortedGotoTellsItsTargetAndAThrownFlightEnds) {
  Node_K* p = NodeOf("P");
  Node_KHdl ph = p->GetNodeHdl();
  auto* target = dynamic_cast<MoverToy_K*>(agents->sm().NewAgent("MoverToy_K").GetPtr());
  ASSERT_NE(target, nullptr);
  target->UseNode(ph);
  ObjectMoveGoto_K go;
  go.target = ph;
  mover->StartGoto(go);
  // This bit marks the thrown flight. Set together with a running goto, it makes one Abort end
  // both, and the agent hears 54 for the goto before 66 for the flight.
  mover->EnableFlag(MoverHigh(0x40));
  mover->SetSpeed(Vec3f(1, 1, 1));
  mover->Abort();
  EXPECT_EQ(Heard(toy), (std::vector<int>{54, 66}));
  EXPECT_EQ(Heard(target), std::vector<int>{54});
  EXPECT_EQ(Senders(target)[0], toy->GetHandle()) << "the mover's agent tells the target";
  EXPECT_FLOAT_EQ(toy->GetIncomingMessages()->param, kNoParam);
  EXPECT_FALSE(mover->IsInGoto());
  EXPECT_FALSE(mover->HasFlag(MoverHigh(0x40)));
  EXPECT_TRUE(mover->GetSpeed() == VEC3F_NULL);
  // Nothing to abort: nothing said.
  mover->Abort();
  EXPECT_EQ(Heard(toy).size(), 2u);
}

TEST_F(ObjectMoveTest, AGotoTurnsBetweenItsRotationsEvenWhenTheyAlmostAgree) {
  const float s = std::sqrt(0.5f);
  struct Case {
    const char* what;
    Quat end;
    Vec3f halfway;
  } cases[] = {
      {"a quarter turn about y", Quat(0, s, 0, s), Vec3f(s, 0, s)},
      {"the same rotation", Quat(0, 0, 0, 1), Vec3f(0, 0, 1)},
      {"a turn of a millionth", Quat(0, 5e-7f, 0, 1), Vec3f(1e-6f * 0.5f, 0, 1)},
      {"the far way round to the same rotation", Quat(0, 0, 0, -1), Vec3f(0, 0, 1)},
  };
  for (const Case& c : cases) {
    ObjectMoveGoto_K go;
    go.duration = 1.0f;
    go.endRot = c.end;
    mover->StartGoto(go);
    Vec3f dir;
    // The first step only yields the start of the goto, so the second is the one at half the
    // duration. For the quarter turn that is 45 degrees, and the forward axis becomes (s, 0, s).
    Step(0.5f);
    Step(0.5f, &dir);
    EXPECT_TRUE(std::isfinite(dir.x) && std::isfinite(dir.z)) << c.what;
    ExpectNear(dir, c.halfway, c.what, 1e-3f);
    mover->Abort();
  }
}

}  // namespace

}  // namespace objectmove_ktest
