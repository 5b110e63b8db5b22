// The demo disc's vase played in-process: the game gives it a breakable
// agent; a thrown crate hits it; the breaking code (stood in for here, it is
// the game's) breaks it; its fragments fly, spin and shrink away; Reset makes
// it whole. And a ghost of the player's path saved to a file and read back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/Breakable_K.h"
#include "engine/agents/Ghost_K.h"
#include "engine/agents/LodMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/File_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoBreakable.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMovers.h"

namespace demobreakabletest {

namespace {

// Runs two scenarios through the real main loop against a demo disc written to a temporary folder.
// SetUp boots the program and runs frames until the first game is active, then keeps its game and
// world pointers for the tests. The tests create the agents they need, push them with direct
// calls, and advance time with _CoreMainLoop. Short-lived states, such as a message or a shrinking
// fragment, are polled after each frame; lasting ones are checked once the loop ends.
const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoBreakableTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    // The disc must be written before Start, and the script run after it, since the command goes
    // through the program's console.
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    // The cap of 300 frames turns a level that never becomes active into a failed assertion,
    // printed with the captured console output, instead of an endless loop.
    for (int f = 0; f < 300 && !Shown(); ++f) _CoreMainLoop();
    said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(Shown()) << said;
    game = gData.GameMgr->GetGame(0);
    world = game->GetWorldPtr();
  }

  static bool Shown() {
    return gData.GameMgr && gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive();
  }
  Node_K* NodeOf(const char* name) const { return world->GetNodeByName(Name_K(name)).GetPtr(); }
  // Returns null when the node is absent, the game refuses the agent, or the agent is not an A.
  // Only an agent of the right type is registered with the game and then restored, so callers need
  // just one null check.
  template <class A>
  A* AgentFor(const char* node, const char* cls) {
    Node_K* n = NodeOf(node);
    if (!n || !game->CreateAgentForNode(n, Name_K(cls))) return nullptr;
    auto* a = dynamic_cast<A*>(n->GetAgent().GetPtr());
    Game_KHdl self(game->GetHandle());
    if (a) {
      a->RegisterWithGame(self);
      a->Restore();
    }
    return a;
  }
  static bool Hidden(Skel_K* skel, const char* name) {
    for (long i = 0; i < skel->GetSubObjects().GetSize(); ++i)
      if (ObjectDatas_K* d = skel->GetSubObjects()[i].GetPtr(); d && d->GetName() == Name_K(name))
        return (d->GetFlags() & ObjectDatas_K::DF_HIDDEN) != 0;
    // A missing name fails the test here, so the false returned below cannot pass for a visible
    // piece.
    ADD_FAILURE() << "no sub-object " << name;
    return false;
  }
  // Sees only the messages queued at the moment of the call, so a caller waiting for one has to
  // ask after every frame.
  static bool Heard(const ABC_Agent* a, int id) {
    for (const ABC_Message* m = a->GetIncomingMessages(); m; m = m->next)
      if (m->id == id) return true;
    return false;
  }

  // What the game's breaking code does: the whole vase hidden, its fragments
  // shown and sent flying outward and up, spinning, then shrinking away.
  static void Break(Breakable_K* vase, Skel_K* skel) {
    ObjectsBreak_K* b = vase->GetBreaker();
    vase->classFlags |= Breakable_K::AF_BROKEN;
    skel->HideObjects("SHOW_", true);
    skel->UnhideObjects("HIDE_", true);
    // The order fixes which way each slot flies: piece 3 gets (1, 0, 1), so it leaves at (1.5, 3,
    // 1.5). The test follows that piece and expects both x and z to grow.
    const Vec3f out[4] = {{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}};
    for (long i = 0; i < 4; ++i) {
      ObjectMove p;
      p.speed = out[i] * 1.5f + Vec3f(0, 3, 0);
      p.accel = Vec3f(0, -9.8f, 0);
      p.flags = ObjectsMove_K::kSpin | ObjectsMove_K::kShrink;
      // Counted from the breaker's own clock, so the delay holds however long the breaker has been
      // running.
      p.shrinkStart = b->GetBreakTime() + 0.2f;
      p.shrinkTime = 0.4f;
      b->AddFragment(p, 1.0f);
    }
    vase->Suspend();
  }

  TempDisc disc;
  std::string said;
  Game_K* game = nullptr;
  World_K* world = nullptr;
};

TEST_F(DemoBreakableTest, ACrateBreaksTheVaseItsFragmentsFlyAndShrinkAwayAndResetMendsIt) {
  auto* vase = AgentFor<Breakable_K>(DemoBreakable::kVaseNode, "Breakable_K");
  ASSERT_NE(vase, nullptr) << said;
  ObjectsBreak_K* breaker = vase->GetBreaker();
  ASSERT_NE(breaker, nullptr);
  Skel_K* skel = breaker->GetSkelObject().GetPtr();
  ASSERT_NE(skel, nullptr) << "the vase's skeleton, found through its level of detail";
  // Whole: four fragment slots, all free, their pieces hidden.
  EXPECT_EQ(breaker->GetNbPieces(), 4);
  EXPECT_EQ(breaker->GetNbPiecesInUse(), 0);
  for (const char* f : DemoBreakable::kFragments) EXPECT_TRUE(Hidden(skel, f)) << f;
  EXPECT_FALSE(Hidden(skel, DemoBreakable::kWhole));
  for (long i = 0; i < 4; ++i) {
    ASSERT_NE(breaker->GetBoneNodeObject(i), nullptr);
    // Slot i must sit on bone kFirstFragmentBone + i: the fragments' bones are consecutive and in
    // slot order.
    EXPECT_EQ(skel->GetNodeIndex(breaker->GetBoneNodeObject(i)), ObjectsBreak_K::kFirstFragmentBone + i);
  }

  // A crate thrown level at the vase, from the east.
  auto* crate = AgentFor<Throwable_K>(DemoMovers::kCrates[0], "Throwable_K");
  ASSERT_NE(crate, nullptr);
  auto* thrown = dynamic_cast<ObjectThrow_K*>(crate->GetObjectMove().GetPtr());
  thrown->ResetPosAndRot(Vec3f(20.5f, 0.6f, 30.0f), QUAT_NULL);
  ObjectMoveData_K d;
  // Fills d with the agent's own values, so the gravity and speed overrides have to come after it.
  // Without gravity the crate keeps its height of 0.6 and the hit does not depend on how far it
  // would drop.
  crate->GetThrowParameters(&d);
  d.gravity = 0.0f;
  d.speed = Vec3f(-d.throwSpeed[0], 0, 0);
  thrown->UnLinkThrow(&d);
  crate->Receive(Throwable_K::MSG_THROWN, thrown->GetHandle(), kNoMsgParam);
  bool hit = false;
  for (int f = 0; f < 600 && !hit; ++f) {
    _CoreMainLoop();
    hit = Heard(vase, 74);
  }
  ASSERT_TRUE(hit) << "the vase hears the solid hit " << thrown->GetPos(0).x;

  const Vec3f whole = NodeOf(DemoBreakable::kVaseNode)->GetWorldTranslation();
  Break(vase, skel);
  ASSERT_EQ(breaker->GetNbPiecesInUse(), 4);
  EXPECT_TRUE(breaker->IsActive());
  EXPECT_FALSE(vase->GetObjectMove().GetPtr()->IsActive());
  // Taken before any frame runs, so the flight is measured from where the piece starts.
  const Vec3f start = breaker->GetPos(3);
  bool flew = false, shrank = false;
  for (int f = 0; f < 3000 && breaker->GetNbPiecesInUse() > 0; ++f) {
    _CoreMainLoop();
    // A piece may be freed while others still fly; its position and scale are read only while its
    // slot is in use.
    if (!breaker->IsPieceInUse(3)) continue;
    const Vec3f at = breaker->GetPos(3);
    // At 1.5 per second along x and z, piece 3 covers about 0.3 in the 0.2 s before shrinking
    // starts, past the 0.2 asked for here. Both results latch, because the piece is gone when the
    // loop ends.
    flew = flew || (at.x > start.x + 0.2f && at.z > start.z + 0.2f);
    shrank = shrank || breaker->GetCurrentScale(3) < 0.5f;
  }
  EXPECT_TRUE(flew) << "outward, in the world";
  EXPECT_TRUE(shrank);
  // Tells a loop that ended because the slots emptied from one that ran out of frames.
  EXPECT_EQ(breaker->GetNbPiecesInUse(), 0) << "every fragment vanished";
  for (const char* f : DemoBreakable::kFragments) EXPECT_TRUE(Hidden(skel, f)) << f;
  // Gone: the clipper's passes leave both movers off.
  for (int f = 0; f < 3; ++f) _CoreMainLoop();
  EXPECT_FALSE(breaker->IsActive());
  EXPECT_FALSE(vase->GetObjectMove().GetPtr()->IsActive());

  vase->Reset();
  EXPECT_FALSE(vase->classFlags & Breakable_K::AF_BROKEN);
  EXPECT_FALSE(Hidden(skel, DemoBreakable::kWhole));
  for (const char* f : DemoBreakable::kFragments) EXPECT_TRUE(Hidden(skel, f)) << f;
  for (long i = 0; i < 4; ++i) {
    // Only the distance from the axes is compared, so one check serves bones on either side.
    const Vec3f t = breaker->GetBoneNodeObject(i)->GetTranslation();
    EXPECT_NEAR(std::fabs(t.x), 0.2f, 1e-4f) << "the bones back at their start";
    EXPECT_NEAR(std::fabs(t.z), 0.2f, 1e-4f);
  }
  EXPECT_NEAR((NodeOf(DemoBreakable::kVaseNode)->GetWorldTranslation() - whole).GetNorm(), 0.0f, 1e-3f);
}

TEST_F(DemoBreakableTest, AGhostOfThePlayersPathGoesThroughAFileAndBack) {
  LodMove_K* mover = game->GetMover(0).GetPtr();
  ASSERT_NE(mover, nullptr);
  const Node_KHdl player = mover->GetNode(0);
  ASSERT_NE(player.GetPtr(), nullptr);
  auto* ghost = dynamic_cast<Ghost_K*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject("Ghost_K")));
  ASSERT_NE(ghost, nullptr);
  ASSERT_TRUE(ghost->StartSave(player));
  for (int f = 0; f < 20; ++f) {
    // Moves x from 10.0 to 11.9 over the 20 frames, well beyond the 0.5 the last check needs. The
    // position is set before the frame so that the frame runs with it.
    mover->ResetPosAndRot(Vec3f(10.0f + 0.1f * f, 0, 10.0f), QUAT_NULL);
    _CoreMainLoop();
  }
  ghost->UpdateBestGhost();
  const long n = ghost->GetBestRun().GetSize();
  // Does not demand one state per frame, but guarantees that the first and last elements indexed
  // below exist.
  ASSERT_GE(n, 10);
  {
    // The scope ends the writer's life before the file's size is measured.
    File_K out;
    ASSERT_TRUE(out.Open("PLAYER01.GST", FileHdl_K::MODE_WRITE));
    ASSERT_TRUE(ghost->SaveToFile(out));
  }
  std::ifstream in(disc.Root() + "/PLAYER01.GST", std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  // Four bytes, then 32 for each state: a run of 20 would give 644.
  EXPECT_EQ(static_cast<long>(bytes.size()), 4 + 32 * n);

  auto* replay = dynamic_cast<Ghost_K*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject("Ghost_K")));
  File_K back;
  ASSERT_TRUE(back.Open("PLAYER01.GST", FileHdl_K::MODE_READ));
  ASSERT_TRUE(replay->LoadFromFile(back));
  ASSERT_EQ(replay->GetBestRun().GetSize(), n);
  // The equal sizes asserted above keep this byte-for-byte comparison inside both runs.
  EXPECT_EQ(std::memcmp(&replay->GetBestRun()[0], &ghost->GetBestRun()[0], sizeof(Ghost_K::NodeState) * n), 0);
  EXPECT_GT(ghost->GetBestRun()[n - 1].pos.x, ghost->GetBestRun()[0].pos.x + 0.5f) << "the path walked east";
  ghost->Reset();
}

}  // namespace

}  // namespace demobreakabletest
