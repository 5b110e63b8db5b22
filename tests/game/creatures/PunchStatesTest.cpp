// The punch: one punch per swing of the controller, per player; who never
// punches; the hit window striking every creature in reach once with one
// hit sound, the reach's edge, the push scaled by the nearness; and the
// punch's end, holding the creature's walk.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "game/creatures/PunchStates.h"
#include "tests/support/AnimatedCreature.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/PlayerStateKit.h"
#include "tests/support/RecordingSoundManager.h"

namespace punchstatestest {

namespace {

constexpr uint64_t kPunchEvent = 0x400000;

class PunchSwing : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    ASSERT_NE(Load({MoverBody("C", 0, 2, 0), MoverBody("D", 5, 2, 0)}), nullptr);
    a = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    b = Creature<CreaturesMove_G>("D", "CreaturesMove_G");
    ASSERT_TRUE(a && b);
    MakePlayer(a);
    MakePlayer(b);
  }
  RecordingLevelServices level;
  CreaturesMove_G *a = nullptr, *b = nullptr;
  PCommand_K command;
};

TEST_F(PunchSwing, OneSwingGivesOnePunchAndTheNextNeedsTheValueBackAtZero) {
  struct Step {
    float x;
    bool punch;
  } steps[] = {{0.0f, false},  {-0.5f, false}, {-0.6f, false}, {-0.61f, true}, {-0.9f, false},
               {-0.1f, false}, {0.0f, false},  {-0.7f, true},  {0.3f, false},  {-1.0f, true}};
  int i = 0;
  for (const Step& s : steps) {
    level.shake = s.x;
    EXPECT_EQ(PST_TOOLS_DoesPunch(a, command), s.punch) << "step " << i << " at " << s.x;
    ++i;
  }
  // The latch is the player's own: the other player's swing still punches.
  level.shake = -1.0f;
  EXPECT_TRUE(PST_TOOLS_DoesPunch(b, command));
  EXPECT_FALSE(PST_TOOLS_DoesPunch(a, command)) << "a is still latched from its last swing";
}

TEST_F(PunchSwing, TheCookAFrozenPlayerAndANonPlayerNeverPunch) {
  level.shake = -1.0f;
  TestCreature cook;
  cook.cook = true;
  a->UpdateFastPtrs();
  game.creatureAgent = a->agentPtr;
  game.creature = &cook;
  EXPECT_FALSE(PST_TOOLS_DoesPunch(a, command)) << "the cook";
  cook.cook = false;
  game.frozen = true;
  EXPECT_FALSE(PST_TOOLS_DoesPunch(a, command)) << "frozen";
  game.frozen = false;
  SetPlayer(a, false);
  EXPECT_FALSE(PST_TOOLS_DoesPunch(a, command)) << "not a player";
  SetPlayer(a, true);
  EXPECT_TRUE(PST_TOOLS_DoesPunch(a, command)) << "none of those swings latched";
  game.creature = nullptr;
}

// The punch's animation (122, 1 s) opens its hit window from 0.2 to 0.6 s.
class PunchHits : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(c.Ready());
    c.anims.cm().RegisterClass("CreaturesMove_G", "Manipulator_K", CreaturesMove_G::NewObject);
    m = c.m;
    m->isPlayerKnown = 1;
    m->isPlayer = 1;
    m->SetMyPos(Vec3f(0, 0, 0), false, false, true);
    m->SetMyPositionToFaceNow(Vec3f(0, 0, 1), false, false);
    // Standing still is no fall.
    tunables.Set(104, 1.0f);
  }
  // A creature standing at the position, with a mover of its own.
  TestCreature& Victim(const Vec3f& at, bool player = false) {
    Node_K* n = c.anims.scene().NewNode(("VICTIM" + std::to_string(victims.size())).c_str());
    auto* mover = dynamic_cast<CreaturesMove_G*>(c.anims.cm().GetPtr(c.anims.cm().NewObject("CreaturesMove_G")));
    Node_KHdl h = n->GetNodeHdl();
    mover->SetNodeObject(h, 0);
    mover->nodePtr = n;
    mover->SetMyPos(at, false, false, true);
    victims.push_back(std::make_unique<TestCreature>());
    TestCreature& v = *victims.back();
    v.Place(n->GetNodeHdl(), mover);
    v.player = player;
    v.AddToStaticList();
    return v;
  }
  MOVE_STATES Run(bool first) {
    m->currentState = m->lastRunState = PUNCH;
    m->isFirstFrame = first ? 1 : 0;
    CreaturesMove_G::GetStateFuncTab().funcs[PUNCH](m, 0.1f, command);
    return m->currentState;
  }
  long HitSounds() const {
    long n = 0;
    for (const auto& call : sound.calls) n += call.op == "play" && call.soundId == 10;
    return n;
  }

  AnimatedCreature c{{{122, 1.0f}, {124, 1.0f}}, {{122, 0.2f, 0.6f}}};
  RecordingLevelServices level;
  RecordingSoundManager sound;
  TunableScope tunables;
  std::vector<std::unique_ptr<TestCreature>> victims;
  CreaturesMove_G* m = nullptr;
  PCommand_K command;
};

TEST_F(PunchHits, EveryCreatureInReachIsHitOnceAWindowWithOneHitSound) {
  // The fist reaches 0.22 round the point 0.15 ahead of the player.
  TestCreature& near = Victim(Vec3f(0, 0, 0.25f));
  TestCreature& side = Victim(Vec3f(0.2f, 0, 0.15f));
  TestCreature& edge = Victim(Vec3f(0, 0, 0.37f));
  TestCreature& player = Victim(Vec3f(0, 0, 0.15f), true);
  Run(true);
  EXPECT_EQ(m->currentAnim, 122);
  for (float t : {0.3f, 0.4f}) {
    c.At(t);
    m->timeInState = t;
    EXPECT_EQ(Run(false), PUNCH) << t;
  }
  EXPECT_EQ(HitSounds(), 1) << "one hit sound for the swing";
  EXPECT_EQ(m->stateByte, 1);
  EXPECT_TRUE(near.MoveCache->eventFlags & kPunchEvent);
  EXPECT_TRUE(side.MoveCache->eventFlags & kPunchEvent);
  EXPECT_FALSE(edge.MoveCache->eventFlags & kPunchEvent) << "exactly at the reach";
  EXPECT_FALSE(player.MoveCache->eventFlags & kPunchEvent) << "players are not punched";
  EXPECT_EQ(near.MoveCache->hitDamage, 1.0f);
  // The push is the facing over the distance: longer the closer.
  ExpectVecNear(near.MoveCache->hitVector, Vec3f(0, 0, 10.0f), "0.1 away", 1e-3f);
  ExpectVecNear(side.MoveCache->hitVector, Vec3f(0, 0, 5.0f), "0.2 away", 1e-3f);

  // After the window the next window of a new punch sounds again.
  c.At(0.7f);
  m->timeInState = 0.7f;
  Run(false);
  EXPECT_EQ(m->stateByte, 0);
  c.At(1.0f);
  m->timeInState = 1.05f;
  EXPECT_EQ(Run(false), WAIT) << "the punch lasts its animation";
}

TEST_F(PunchHits, AVictimOnThePointGetsTheFacingAsItsPush) {
  TestCreature& on = Victim(Vec3f(0, 0, 0.15f));
  Run(true);
  c.At(0.3f);
  m->timeInState = 0.3f;
  Run(false);
  ASSERT_TRUE(on.MoveCache->eventFlags & kPunchEvent);
  ExpectVecNear(on.MoveCache->hitVector, Vec3f(0, 0, 1), "on the point");
}

TEST_F(PunchHits, TheShopsCheatPlaysTheOtherPunch) {
  level.punchCheat = true;
  Run(true);
  EXPECT_EQ(m->currentAnim, 124);
}

}  // namespace

}  // namespace punchstatestest
