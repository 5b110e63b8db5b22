// The player's movement extras: freeing a player wedged in a fall (and the
// states and floors that keep it from that), catching a jump point in
// flight, two players kept apart on one rope, the blinking after a hit, and
// the hero's dialogue lines: who asks, which group is taken, and when a line
// is said, waits or is dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Random_K.h"
#include "game/core/DialogGroup_G.h"
#include "game/objects/services/ObjPointJump_G.h"
#include "tests/support/AnimatedCreature.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/PlayerStateKit.h"
#include "tests/support/RecordingSoundManager.h"
#include "tests/support/RopeKit.h"

namespace creatureratmovementtest {

namespace {

// Gives a state its table name for the failure messages, so a failed case prints a readable state
// instead of an enum number.
const char* Name(MOVE_STATES s) { return g_StateInfos[s].name; }

// The rope double's services with one jump point near a place, and the
// walking balls of the test.
class PointJumpServices : public RopeServices {
 public:
  long GetBallWalkCount() const override { return static_cast<long>(balls.size()); }
  Agent_K* GetBallWalk(long i) const override { return balls[static_cast<size_t>(i)]; }
  std::vector<Agent_K*> balls;
  // Only tells whether any of the given positions lies strictly closer to the place than the
  // distance; it does not rank them. The start vector is ignored and the last output is left
  // unwritten, so a test must not rely on either. Without a point set it returns null even on a
  // match.
  ObjPointJump_G* GetNearestPointJumpFromArrayPos(long count, const Vec3f&, Vec3f* points, float distance,
                                                  Vec3f*) const override {
    for (long i = 0; i < count; ++i)
      if ((points[i] - at).GetNorm() < distance) return point;
    return nullptr;
  }
  ObjPointJump_G* point = nullptr;
  Vec3f at{0, 0, 0};
};

class RatMovement : public CreatureFixture {
 protected:
  // Loads four movers: C becomes the main player at height 5, D serves as the second player where
  // a test needs one, and NEAR and FAR, on the ground 3 and 9 units to the side, are used as
  // balls.
  void SetUp() override {
    CreatureFixture::SetUp();
    ASSERT_NE(Load({MoverBody("C", 0, 5, 0), MoverBody("D", 2, 5, 0), MoverBody("NEAR", 3, 0, 0),
                    MoverBody("FAR", 9, 0, 0)}),
              nullptr);
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    m->UpdateFastPtrs();
    MakePlayer(m);
    game.playerAgent = m->agentPtr;
  }
  // Puts the creature in the state as it would be while it runs.
  void In(CreaturesMove_G* c, MOVE_STATES s) {
    // Both fields are set because a last run state that differs from the current one marks a state
    // as newly entered; equal values stand for one that is already under way.
    c->ForceCurrentState(s);
    c->lastRunState = s;
  }

  PointJumpServices objects;
  CreaturesMove_G* m = nullptr;
  PCommand_K command;
};

// The first case is the only one that gets free. The others each change one condition of it, the
// state, the fall speed, the floor flag or the movement, and must then show neither shield nor
// jump.
TEST_F(RatMovement, APlayerWedgedInAFallShieldsItselfThenJumpsFreeUnlessSomethingHoldsIt) {
  // Two steps make 0.3 s, when the shield is sampled, and four make 0.6 s, by which the jump must
  // have come.
  constexpr float kDt = 0.15f;
  struct Case {
    const char* what;
    MOVE_STATES state;
    float fallSpeed;
    bool onFloor, moving;
    bool shields, jumps;
  } cases[] = {
      {"wedged in a fall", FALL, -1.0f, false, false, true, true},
      {"falling slower than half a height a second", FALL, -0.4f, false, false, false, false},
      {"falling and moving", FALL, -1.0f, false, true, false, false},
      {"touching a floor", FALL, -1.0f, true, false, false, false},
      {"riding a ball", BALLWALKING, -1.0f, false, false, false, false},
      {"on a rope", WAITROPE, -1.0f, false, false, false, false},
      {"climbing a wall", WALLCLIMBMOVE, -1.0f, false, false, false, false},
  };
  for (const Case& c : cases) {
    In(m, c.state);
    // The cases share one mover, so the stuck time, the reference position and the shield are
    // reset; otherwise time or distance left by one case would count in the next.
    m->stuckTime = 0.0f;
    m->unstickPos = m->GetPos(0);
    m->blindageAnimOn = 0;
    if (c.onFloor)
      m->EnableFlag(MoverHigh(0x800));
    else
      m->DisableFlag(MoverHigh(0x800));
    bool shielded = false;
    // Leaving the state ends the loop, so a jump is not updated further and the state checked
    // below is the one it was entered with.
    for (int f = 0; f < 4 && m->currentState == c.state; ++f) {
      // Set before each step, so the update reads the speed of the case whatever the previous step
      // made of it.
      m->SetTotalSpeed(Vec3f(0, c.fallSpeed, 0));
      if (c.moving) m->SetMyPos(m->GetPos(0) + Vec3f(0.3f, 0, 0), false, false, false);
      m->Update_Rat(kDt, command);
      if (f == 1) shielded = m->blindageAnimOn != 0;
    }
    EXPECT_EQ(shielded, c.shields) << c.what << ": the shield after 0.3 s";
    EXPECT_EQ(m->currentState, c.jumps ? DEGAGJUMP : c.state) << c.what << ": " << Name(m->currentState);
    if (c.jumps) {
      EXPECT_EQ(m->stuckTime, 0.0f);
      // Free again, the shield goes.
      m->SetTotalSpeed(Vec3f(0, 1, 0));
      m->Update_Rat(kDt, command);
      EXPECT_EQ(m->blindageAnimOn, 0) << c.what;
    }
  }
}

// Each later case changes one input of the first. The player is put back at height 5, 0.2 above
// the place of the jump point, so distance is never what refuses the catch.
TEST_F(RatMovement, AFallingJumpHoldingUseCatchesAJumpPointUnlessTheDelayRuns) {
  ObjPointJump_G point;
  objects.point = &point;
  objects.at = Vec3f(0, 4.8f, 0);
  struct Case {
    const char* what;
    float delay;
    bool descending, use;
    MOVE_STATES next;
  } cases[] = {
      {"coming down near it", -1.0f, true, true, LANDPOINTJUMPJUMP},
      {"still rising", -1.0f, false, true, JUMP},
      {"without the use button", -1.0f, true, false, JUMP},
      {"just after leaving one", 0.5f, true, true, JUMP},
  };
  game.rope = true;
  for (const Case& c : cases) {
    In(m, JUMP);
    m->SetMyPos(Vec3f(0, 5, 0), false, false, true);
    // The speed points down in every case, even the one still rising: it is the descending flag
    // below, not the speed, that tells rising from falling here.
    m->SetTotalSpeed(Vec3f(0, -1, 0));
    m->jumpDescending = c.descending ? 1 : 0;
    // A negative delay has run out. 0.5 is still above zero after the single step of 0.1 s, so it
    // refuses the catch.
    m->pointJumpGrabDelay = c.delay;
    command.buttons[PCommand_K::CONTEXT_USE].held = c.use;
    m->Update_Rat(0.1f, command);
    EXPECT_EQ(m->currentState, c.next) << c.what << ": " << Name(m->currentState);
    // The first case catches the point, so the null expected later also shows that a jump without
    // a catch does not keep the earlier point.
    EXPECT_EQ(m->currentPointJump, c.next == JUMP ? nullptr : &point) << c.what;
  }
}

TEST_F(RatMovement, TwoPlayersOnOneRopeDriftApartAndStayOnIt) {
  auto* second = Creature<CreaturesMove_G>("D", "CreaturesMove_G");
  ASSERT_NE(second, nullptr);
  second->UpdateFastPtrs();
  MakePlayer(second);
  game.secondPlayerAgent = second->agentPtr;
  game.height = 1.0f;
  // 0.9 of a height apart on a rope of 10 is 0.09 of it; on a rope of 0.5
  // it is more than the whole rope.
  struct Case {
    const char* what;
    float length;
    // The 1 stands for the second player and the 0 for the main one; a is where each starts and t
    // where each must end, as shares of the rope's length.
    float a1, a0;
    float t1, t0;
  } cases[] = {
      {"second behind", 10.0f, 0.50f, 0.52f, 0.465f, 0.555f},
      {"second ahead", 10.0f, 0.53f, 0.50f, 0.56f, 0.47f},
      {"at the end", 10.0f, 0.99f, 0.98f, 1.0f, 0.91f},
      {"at the start", 10.0f, 0.0f, 0.01f, 0.0f, 0.09f},
      {"a rope shorter than the spacing, second behind", 0.5f, 0.4f, 0.6f, 0.0f, 1.0f},
      {"a rope shorter than the spacing, second ahead", 0.5f, 0.6f, 0.4f, 1.0f, 0.0f},
  };
  PolylineRope longRope{{Vec3f(0, 0, 0), Vec3f(10, 0, 0)}}, shortRope{{Vec3f(0, 0, 0), Vec3f(0.5f, 0, 0)}};
  for (const Case& c : cases) {
    PolylineRope& rope = c.length < 1.0f ? shortRope : longRope;
    for (CreaturesMove_G* p : {m, second}) p->SetCurrentRope(&rope);
    second->ropeAbscissa = c.a1;
    m->ropeAbscissa = c.a0;
    // Six seconds in steps of 0.1 s give the drift time to settle. Only the second player is
    // updated in this loop, yet both must move, so its update also changes the main player's place
    // on the rope.
    for (int f = 0; f < 60; ++f) {
      // They stand where they are on the rope.
      m->SetMyPos(Vec3f(c.length * m->ropeAbscissa, 0, 0), false, false, true);
      second->SetMyPos(Vec3f(c.length * second->ropeAbscissa, 0, 0), false, false, true);
      second->Update_Rat(0.1f, command);
      // Checked after every step and not just at the end, since a place outside 0 to 1 is off the
      // rope even for one frame. The short rope tests this hardest: 0.9 over 0.5 is 1.8 rope
      // lengths.
      EXPECT_GE(second->ropeAbscissa, 0.0f) << c.what;
      EXPECT_LE(second->ropeAbscissa, 1.0f) << c.what;
      EXPECT_GE(m->ropeAbscissa, 0.0f) << c.what;
      EXPECT_LE(m->ropeAbscissa, 1.0f) << c.what;
    }
    EXPECT_NEAR(second->ropeAbscissa, c.t1, 1e-4f) << c.what;
    EXPECT_NEAR(m->ropeAbscissa, c.t0, 1e-4f) << c.what;
  }
  // Apart already, or on another rope, nothing moves; nor for the main player.
  PolylineRope other{{Vec3f(0, 0, 0), Vec3f(10, 0, 0)}};
  // The last case left the main player on the short rope. The two now have equal abscissas but
  // different ropes, so being level must not be enough to push them apart.
  second->SetCurrentRope(&other);
  second->ropeAbscissa = 0.5f;
  m->ropeAbscissa = 0.5f;
  second->Update_Rat(0.1f, command);
  m->Update_Rat(0.1f, command);
  EXPECT_EQ(second->ropeAbscissa, 0.5f);
  EXPECT_EQ(m->ropeAbscissa, 0.5f);
}

TEST_F(RatMovement, AMissionPutsThePlayerOnTheNearestBallNoPlayerRides) {
  auto* second = Creature<CreaturesMove_G>("D", "CreaturesMove_G");
  auto* near = Creature<CreaturesMove_G>("NEAR", "CreaturesMove_G");
  auto* far = Creature<CreaturesMove_G>("FAR", "CreaturesMove_G");
  ASSERT_TRUE(second && near && far);
  for (CreaturesMove_G* c : {second, near, far}) c->UpdateFastPtrs();
  MakePlayer(second);
  game.secondPlayerAgent = second->agentPtr;
  // The farther ball is listed first, so picking the nearer one shows a choice by distance and not
  // by order. From (0, 5, 0) the near ball is about 5.8 away and the far one about 10.3.
  objects.balls = {far->agentPtr, near->agentPtr};
  const BaseObject_KHdl nearBall(near->GetHandle()), farBall(far->GetHandle());
  struct Case {
    const char* what;
    BaseObject_KHdl secondRides;
    CreaturesMove_G* chosen;
  } cases[] = {
      {"both free: the nearer", BaseObject_KHdl(), near},
      {"the nearer ridden by the other player", nearBall, far},
      {"the farther ridden", farBall, near},
  };
  for (const Case& c : cases) {
    In(m, WALK);
    m->ballMover = BaseObject_KHdl();
    second->ballMover = c.secondRides;
    m->SetMyPos(Vec3f(0, 5, 0), false, false, true);
    EXPECT_EQ(m->ForcePlayerOnNearestBall(), c.chosen->agentPtr) << c.what;
    EXPECT_EQ(m->ballMover, BaseObject_KHdl(c.chosen->GetHandle())) << c.what;
    // The node is updated before the position is read back. The player must stand one unit above
    // the chosen ball, at (3, 1, 0) for the near one.
    m->NodePtr()->Update();
    ExpectVecNear(m->GetPos(0), c.chosen->GetPos(0) + Vec3f(0, 1, 0), c.what);
    EXPECT_EQ(m->currentState, BALLWALKING) << c.what;
    // The helper had set the last run state to WALK, so the invalid value comes from the call
    // itself and makes the ball state start from its entry.
    EXPECT_EQ(m->lastRunState, INVALIDSTATE) << c.what << ": entered afresh";
  }
  // Every ball ridden: null, and nothing changes.
  In(m, WALK);
  // The player rides the far ball itself here and the other player the near one: its own ball
  // counts as taken too and is not offered again.
  m->ballMover = farBall;
  second->ballMover = nearBall;
  m->SetMyPos(Vec3f(0, 5, 0), false, false, true);
  EXPECT_EQ(m->ForcePlayerOnNearestBall(), nullptr);
  EXPECT_EQ(m->currentState, WALK);
  EXPECT_EQ(m->ballMover, farBall);
  m->NodePtr()->Update();
  ExpectVecNear(m->GetPos(0), Vec3f(0, 5, 0), "not moved");
}

TEST_F(RatMovement, BlinkingHidesForAtMostATenthAtATimeFasterAtItsEndAndStopsWithItsTime) {
  constexpr float kDt = 0.01f;
  m->StartFlashing(3.0f);
  ASSERT_TRUE(m->isFlashing);
  float hiddenRun = 0.0f, longest = 0.0f;
  int changesEarly = 0, changesLate = 0;
  bool wasVisible = true;
  float t = 0.0f;
  // The bound of 5 s only ends the loop if the blinking never stops; the check on t then fails
  // instead of the test hanging.
  while (m->isFlashing && t < 5.0f) {
    m->Update_Rat(kDt, command);
    t += kDt;
    // Once the blinking is over the player counts as shown whatever the flag was left at, so the
    // last hidden run ends with it.
    const bool visible = m->flashVisible != 0 || !m->isFlashing;
    hiddenRun = visible ? 0.0f : hiddenRun + kDt;
    longest = std::max(longest, hiddenRun);
    // The added value is a bool: changes in the first second go to the early count, those after 2
    // s to the late one, and those between add 0. This compares two spans of about one second
    // each.
    if (visible != wasVisible) (t < 1.0f ? changesEarly : changesLate) += t < 1.0f || t > 2.0f;
    wasVisible = visible;
  }
  EXPECT_NEAR(t, 3.0f, 0.02f) << "blinks for its time";
  EXPECT_LE(longest, 0.1f + 1e-4f);
  EXPECT_GT(changesLate, changesEarly) << "faster as the time runs out";
  EXPECT_EQ(m->flashTimeLeft, -1.0f);
  // Not a player: no blinking.
  SetPlayer(m, false);
  m->StartFlashing(3.0f);
  EXPECT_FALSE(m->isFlashing);
}

// The dialogue: a hero (the main kind) asking for lines of the level's
// groups.
class RatDialogue : public RatMovement {
 protected:
  void SetUp() override {
    RatMovement::SetUp();
    scope->cm().RegisterClass("DialogGroup_G", "BaseObject_K", DialogGroup_G::NewObject);
    hero.tiko = true;
    game.creatureAgent = m->agentPtr;
    game.creature = &hero;
  }
  // The hero belongs to this fixture, so the services drop their pointer to it before the base
  // fixture is torn down.
  void TearDown() override {
    game.creature = nullptr;
    RatMovement::TearDown();
  }
  // Makes a group through the class manager, so that handles to it resolve, and appends it to the
  // level's list. The order of the calls is the order of the walk, which decides the group taken.
  DialogGroup_G* Group(const char* event, float chance, float cooldown, float repeat, float delay, bool priority,
                       std::vector<long> lines) {
    auto* g = dynamic_cast<DialogGroup_G*>(scope->cm().GetPtr(scope->cm().NewObject("DialogGroup_G")));
    g->nameId = Name_K(event);
    g->values[0] = chance;
    g->values[1] = cooldown;
    g->values[2] = repeat;
    g->values[3] = delay;
    g->flag = priority;
    for (long id : lines) g->textIds.Add(id);
    level.groups.push_back(g);
    return g;
  }
  DialogGroup_G* Pending() const { return dynamic_cast<DialogGroup_G*>(ResolveHandle_K(m->pendingDialogGroup)); }

  RecordingLevelServices level;
  TestCreature hero;
};

// Groups are walked in list order and a later match replaces an earlier one. A refused match ends
// the walk, so what was taken before it stays; a group for another event is passed over.
TEST_F(RatDialogue, TheLastMatchingGroupThatPassesIsTakenAndNothingInATwoPlayerGame) {
  DialogGroup_G* first = Group("NO_EVENT", 1.0f, 5, 10, 0.5f, false, {1});
  Group("OTHER", 1.0f, 5, 10, 0.5f, false, {2});
  DialogGroup_G* later = Group("NO_EVENT", 1.0f, 5, 10, 0.7f, false, {3});
  m->WantGroupDialog(Name_K("NO_EVENT"));
  EXPECT_EQ(Pending(), later);
  EXPECT_FLOAT_EQ(m->dialogDelay, 0.7f);
  // A locked group stops the walk: the one before it stays taken.
  m->pendingDialogGroup = BaseObject_KHdl();
  later->timer = 1.0f;
  m->WantGroupDialog(Name_K("NO_EVENT"));
  EXPECT_EQ(Pending(), first);
  // A group whose delay is shorter than the cooldown left is refused.
  later->timer = 0.0f;
  m->pendingDialogGroup = BaseObject_KHdl();
  // The later group's 0.7 would pass a cooldown of 0.6, but the walk meets the first group's 0.5
  // before it and ends there with nothing taken.
  m->dialogCooldown = 0.6f;
  m->WantGroupDialog(Name_K("NO_EVENT"));
  EXPECT_EQ(Pending(), nullptr) << "the first group's 0.5 is below 0.6: the walk stops";
  m->dialogCooldown = 0.0f;
  level.players = 2;
  m->WantGroupDialog(Name_K("NO_EVENT"));
  EXPECT_EQ(Pending(), nullptr) << "two players";
  level.players = 1;
  hero.tiko = false;
  m->WantGroupDialog(Name_K("NO_EVENT"));
  EXPECT_EQ(Pending(), nullptr) << "not the hero";
  hero.tiko = true;
  // A pending priority group is kept.
  DialogGroup_G* priority = Group("HIT", 1.0f, 5, 10, 0.5f, true, {4});
  m->WantGroupDialog(Name_K("HIT"));
  EXPECT_EQ(Pending(), priority);
  m->WantGroupDialog(Name_K("NO_EVENT"));
  EXPECT_EQ(Pending(), priority);
  // The game's services pass the wait states' requests to the mover.
  game.creature = nullptr;
}

TEST_F(RatDialogue, AChanceOfNothingIsNeverTaken) {
  Group("NO_EVENT", 0.0f, 5, 10, 0.5f, false, {1});
  // A fixed seed makes the 20 draws the same on every run.
  InitRandom(7);
  for (int i = 0; i < 20; ++i) m->WantGroupDialog(Name_K("NO_EVENT"));
  EXPECT_EQ(Pending(), nullptr);
}

// Saying the line: from bone 83 of a skeleton that has it.
template <long kBones>
class SayLineOn : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(c.Ready());
    c.anims.cm().RegisterClass("DialogGroup_G", "BaseObject_K", DialogGroup_G::NewObject);
    m = c.m;
    m->isPlayerKnown = 1;
    m->isPlayer = 1;
  }
  // Sets the pending handle directly, without the request and its chance, so these tests cover
  // only the saying. The 4 becomes the mover's cooldown and the 9 the group's own timer once a
  // line is said.
  DialogGroup_G* PendingGroup(std::vector<long> lines) {
    ClassManager_K& cm = c.anims.cm();
    auto* g = dynamic_cast<DialogGroup_G*>(cm.GetPtr(cm.NewObject("DialogGroup_G")));
    g->values[1] = 4.0f;
    g->values[2] = 9.0f;
    for (long id : lines) g->textIds.Add(id);
    m->pendingDialogGroup = BaseObject_KHdl(g->GetHandle());
    return g;
  }

  AnimatedCreature c{{{1, 1.0f}}, {}, kBones};
  RecordingLevelServices level;
  RecordingSoundManager sound;
  CreaturesMove_G* m = nullptr;
};
using SayLine = SayLineOn<90>;
using SayLineOnASmallSkeleton = SayLineOn<1>;

// Both refusals must leave the group pending, or the third call would have nothing to say. Saying
// the line moves the group from pending to current, and the stop names the same line.
TEST_F(SayLine, ALineIsSaidOnlyWhenNothingHoldsItAndIsStoppedAgain) {
  ASSERT_NE(m->GetSkel()->GetBoneNode(83), nullptr) << "a skeleton with bone 83";
  DialogGroup_G* g = PendingGroup({10, 20});
  m->dialogCooldown = 1.0f;
  m->PlayDialog();
  EXPECT_TRUE(sound.streams.empty()) << "the cooldown runs";
  m->dialogCooldown = 0.0f;
  level.gate = 0.9f;
  m->PlayDialog();
  EXPECT_TRUE(sound.streams.empty()) << "gated";
  level.gate = 1.0f;
  m->PlayDialog();
  EXPECT_EQ(sound.streams, std::vector<std::string>{"play TT 20"});
  EXPECT_FLOAT_EQ(m->dialogCooldown, 4.0f);
  EXPECT_FLOAT_EQ(g->timer, 9.0f);
  EXPECT_EQ(ResolveHandle_K(m->currentDialogGroup), g);
  EXPECT_EQ(ResolveHandle_K(m->pendingDialogGroup), nullptr);
  m->StopLastDialog();
  EXPECT_EQ(sound.streams.back(), "stop TT 20");
}

TEST_F(SayLine, AGhostChefLineWaitsPendingForTheChef) {
  level.ghostChef = false;
  DialogGroup_G* g = PendingGroup({1, 4461});
  m->PlayDialog();
  EXPECT_TRUE(sound.streams.empty());
  EXPECT_EQ(ResolveHandle_K(m->pendingDialogGroup), g);
  level.ghostChef = true;
  PendingGroup({4461});
  m->PlayDialog();
  EXPECT_EQ(sound.streams, std::vector<std::string>{"play TT 4461"});
}

// Unlike a cooldown, a gate or an absent chef, a missing bone will not change by waiting, so the
// pending handle is cleared though nothing was said.
TEST_F(SayLineOnASmallSkeleton, TheLineIsDroppedRatherThanKeptPendingForEver) {
  ASSERT_EQ(m->GetSkel()->GetBoneNode(83), nullptr) << "a skeleton without bone 83";
  PendingGroup({1, 2});
  m->PlayDialog();
  EXPECT_TRUE(sound.streams.empty());
  EXPECT_EQ(ResolveHandle_K(m->pendingDialogGroup), nullptr) << "it would block every later line";
}

}  // namespace

}  // namespace creatureratmovementtest
