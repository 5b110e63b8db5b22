// The demo disc's rope, beam and ledge played in-process from the pad:
// PLAYER01, put under the rope near Box2, jumps with A held (the use button
// too) and comes down on the rope with the rope's hop, waits on it with its
// clip, is pulled back to Box2, turns round and walks to the blocked end,
// where it stays; a new press jumps it off, and put over the beam on the
// way down it lands on the beam, runs it and falls off its open end. Last,
// coming down from a jump below Box3's rim it hangs from the ledge for the
// grab's clip and climbs onto the top. The start-up runs without its
// cut-scene INTRO, which holds the player still.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/animation/PlayAnim_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"
#include "game/creatures/CreatureRope_G.h"
#include "tests/support/DemoPlayFixture.h"
#include "tests/support/FakeInput.h"
#include "tools/demodisc/DemoLedge.h"
#include "tools/demodisc/DemoRopes.h"

namespace democreatureropetest {

namespace {

constexpr uint32_t kA = 0x0800;

class DemoCreatureRope : public DemoPlayFixture {
 protected:
  // The stick that walks the player toward the world direction, through its
  // camera's heading.
  void Pad(bool a, const Vec3f& toward) {
    Vec3f front(0, 0, 1);
    if (const Node_K* camera = Game()->GetCameraNode(0).GetPtr()) front = camera->GetRotInWorld() * VEC3F_FRONT;
    front.y = 0.0f;
    if (front.GetNorm2() > 0.000001f) front.Normalize();
    const Vec3f right(front.z, 0.0f, -front.x);
    host::input::Sample& one = remotes.One(0);
    one.held = a ? kA : 0;
    one.stick[0] = toward * right;
    one.stick[1] = toward * front;
    one.pointerValid = false;
  }
  // Frames until the state is reached (or the count runs out); the states
  // met on the way are added to the trace.
  bool RunUntil(MOVE_STATES state, int frames, bool a, const Vec3f& toward) {
    for (int f = 0; f < frames; ++f) {
      Pad(a, toward);
      _CoreMainLoop();
      Note();
      if (m->currentState == state) return true;
    }
    return false;
  }
  void Note() {
    const std::string s = g_StateInfos[m->currentState].name;
    if (trace.size() < s.size() || trace.substr(trace.size() - s.size()) != s) trace += (trace.empty() ? "" : " ") + s;
  }
  Vec3f Pos() const { return m->NodePtr()->GetWorldTranslation(); }

  std::string trace;
};

TEST_F(DemoCreatureRope, ThePlayerLandsOnTheRopeWalksToItsBlockedEndRunsTheBeamAndClimbsOntoTheLedge) {
  // On the ground under the rope, near Box2: A held jumps, and the jump
  // comes down on the rope.
  ASSERT_TRUE(gData.Cons->InterpCommand((std::string("GotoDummyName ") + DemoRopes::kRopeStart).c_str()));
  EXPECT_FALSE(RunUntil(JUMP, 30, false, VEC3F_NULL));
  trace.clear();
  Note();
  ASSERT_TRUE(RunUntil(WAITROPE, 200, true, VEC3F_NULL)) << trace;
  EXPECT_EQ(trace, "WAIT JUMP LANDROPEJUMP LANDROPEJUMPEND WAITROPE");
  EXPECT_EQ(Player()->GetPlayAnim().GetPtr()->GetSlot(0).animation.GetPtr(), Player()->GetAnimation(68).GetPtr())
      << "the rope's wait clip";
  const CreatureRope_G* rope = m->currentRope;
  ASSERT_NE(rope, nullptr);
  EXPECT_EQ(rope->node.GetPtr(), Game()->GetWorldPtr()->GetNodeByName(Name_K(DemoRopes::kRope)).GetPtr());
  EXPECT_EQ(rope->blockAtEnd, 1);
  EXPECT_FLOAT_EQ(m->ropeHangOffset, Player()->GetPersoHeight());
  EXPECT_NEAR(Pos().y, DemoRopes::kRopeFrom[1] + rope->radius, 1e-3f) << "standing on the rope";
  std::printf("PLAYER01: %s at x %.2f\n", trace.c_str(), Pos().x);

  // Pulled back towards Box2, it turns round and walks to the blocked end,
  // where it stays, balancing.
  trace.clear();
  Note();
  const Vec3f east(1, 0, 0);
  for (int f = 0; f < 240 && m->ropeAbscissa < 1.0f; ++f) {
    Pad(true, east);
    _CoreMainLoop();
    Note();
  }
  ASSERT_EQ(m->ropeAbscissa, 1.0f) << trace;
  for (int f = 0; f < 20; ++f) {
    Pad(true, east);
    _CoreMainLoop();
    Note();
  }
  EXPECT_EQ(m->ropeAbscissa, 1.0f);
  EXPECT_EQ(m->currentRope, rope) << "still on it";
  const float end = DemoRopes::kRopeTo[0] - 0.5f * m->ropeHangOffset;
  EXPECT_NEAR(Pos().x, end, 1e-2f) << "half its height from the end";
  // The turn ends in the wait, which the stick held forward leaves for the
  // walk in the same frame.
  EXPECT_EQ(trace, "WAITROPE UTURNROPE WALKROPE");
  std::printf("PLAYER01: %s to x %.2f\n", trace.c_str(), Pos().x);

  // A new press jumps off; put over the beam on the way down, it lands on
  // it and runs it to its open end, where it falls off.
  trace.clear();
  Note();
  RunUntil(JUMP, 1, false, VEC3F_NULL);
  ASSERT_TRUE(RunUntil(JUMP, 2, true, VEC3F_NULL)) << trace;
  EXPECT_EQ(m->currentRope, nullptr);
  ASSERT_TRUE(gData.Cons->InterpCommand((std::string("GotoDummyName ") + DemoRopes::kBeamStart).c_str()));
  ASSERT_TRUE(RunUntil(WAITBEAMRUN, 200, true, VEC3F_NULL)) << trace;
  EXPECT_EQ(m->currentRope->canFall, 0) << "a beam";
  EXPECT_EQ(m->ropeLeanAngle, 0.0f);
  // Walked with the use button let go: nothing catches the falling player.
  ASSERT_TRUE(RunUntil(FALL, 300, false, east)) << trace;
  EXPECT_EQ(m->currentRope, nullptr);
  EXPECT_GT(m->ropeGrabDelay, 0.0f);
  EXPECT_NE(trace.find("WALKBEAMRUN"), std::string::npos) << trace;
  std::printf("PLAYER01: %s at x %.2f\n", trace.c_str(), Pos().x);

  // Below the rim of Box3's ledge, facing it, coming down from a jump with
  // the hands at the rim: the player hangs, then climbs onto the top. (The
  // engine catches an edge its hands pass within about 2 cm of: the test
  // holds the hands there while the jump comes down.)
  ASSERT_TRUE(RunUntil(WAIT, 120, false, VEC3F_NULL)) << trace;
  const float top = DemoLedge::kBoxAt[1] + DemoLedge::kBoxHalf;
  const float face = DemoLedge::kBoxAt[2] - DemoLedge::kBoxHalf;
  const auto hands = [&] { return 0.5f * (m->GetBoneOrgPosInWorld(80).y + m->GetBoneOrgPosInWorld(76).y); };
  m->SetMyPosAndRot(Vec3f(-1.0f, top - (hands() - Pos().y) - 0.6f, face - 0.55f), QUAT_NULL, true, true, true);
  m->SetCurrentState(JUMP);
  trace.clear();
  int grabFrames = 0;
  for (int f = 0; f < 300 && m->currentState != WAIT; ++f) {
    if (m->currentState == JUMP && m->jumpDescending && hands() < top + 0.2f)
      m->SetMyPos(Pos() + Vec3f(0, top - hands(), 0), true, true, false);
    Pad(false, VEC3F_NULL);
    _CoreMainLoop();
    Note();
    if (m->currentState == GRAB) ++grabFrames;
  }
  std::printf("PLAYER01: %s at %.2f %.2f %.2f, hanging %d frames\n", trace.c_str(), Pos().x, Pos().y, Pos().z,
              grabFrames);
  EXPECT_EQ(trace, "JUMP GRAB CLIMB WAIT");
  EXPECT_NEAR(grabFrames / 60.0f, Player()->GetAnimation(51).GetPtr()->GetDuration(), 2.5f / 60.0f)
      << "it hangs for the clip";
  EXPECT_NEAR(Pos().y, top, 1e-2f) << "on the top";
  EXPECT_GT(Pos().z, face + 0.2f) << "over the rim";
  EXPECT_FALSE(m->HasFlag(MoverHigh(0x10))) << "no grab left wanted";
}

}  // namespace

}  // namespace democreatureropetest
