// The locomotion states: the gait changes by speed and by the time since the
// last run and wait, the landing gait, the ledge test on a small slab, the
// sector of the motion, the U-turns, the repulsion's way out; the wait
// state's idle variations and fade, the cut-scene parking and the smell
// search's hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Random_K.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "game/creatures/WaitStates.h"
#include "game/creatures/WalkStates.h"
#include "tests/support/CreatureMoverKit.h"

namespace walkstatestest {

namespace {

constexpr float kDt = 0.1f;
constexpr float kRunSpeed = 1.4f;  // a plain creature's
constexpr uint64_t kOnGround = MoverHigh(0x800);

// Missions as the smell search's level rules read them.
class Missions : public CreatureMissionServices_G {
 public:
  Missions() { Install(this); }
  ~Missions() override { Install(nullptr); }
  Missions(const Missions&) = delete;
  Missions& operator=(const Missions&) = delete;
  bool IsMissionWon(const char* level, const char* mission) const override {
    return std::string(level) + "/" + mission == won;
  }
  bool IsCurrentLevel(const char* level) const override { return current == level; }
  std::string won, current;
};

class WalkStates : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    // A slab of half side 2 round the origin: its edges are ledges.
    ASSERT_NE(Load({MoverBody("C", 0, 0, 0), Slab("GROUND", 0, 2.0f)}), nullptr);
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    m->UpdateFastPtrs();
    // Animations are recorded as if the creature had a skeleton.
    m->isSkelKnown = 1;
    m->isSkel = 1;
    Stand();
  }
  void Stand() {
    m->EnableFlag(kOnGround);
    m->groundedRecently = 1;
    m->heightAboveGround = 0.0f;
  }
  // Runs the state's function once as the machine would, with the creature
  // moving at `ratio` of its run speed; the state it asks for.
  MOVE_STATES Run(MOVE_STATES s, float ratio, bool first = false) {
    m->currentState = s;
    m->lastRunState = s;
    m->isFirstFrame = first ? 1 : 0;
    m->isLeaving = 0;
    m->watchTimer = 1.0f;
    m->SetTotalSpeed(Vec3f(ratio * kRunSpeed, 0, 0));
    m->watchSpeed = m->totalSpeed;
    m->SetRunForce(Vec3f(ratio, 0, 0));
    CreaturesMove_G::GetStateFuncTab().funcs[s](m, kDt, command);
    return m->currentState;
  }

  CreaturesMove_G* m = nullptr;
  PCommand_K command;
};

TEST_F(WalkStates, TheGaitFollowsTheSpeedAndTheTimeSinceTheLastRunAndWait) {
  struct Case {
    MOVE_STATES state;
    float ratio;
    float sinceRun, sinceWait, inState;
    MOVE_STATES next;
  } cases[] = {
      // Stopping: a run a moment ago ends with the stop animation.
      {WALK, 0.0f, 0.05f, -1, 0.0f, RUNEND},
      {WALK, 0.0f, 0.15f, 0.5f, 0.0f, WAIT},
      {WALK, 0.0f, -1, 0.3f, 0.2f, WALK},
      {WALK, 0.0f, -1, 0.3f, 0.35f, WAIT},
      {WALK, 0.025f, 0.05f, 0.5f, 0.5f, WALK},
      // The gap between 0.66 and 0.71 keeps the gait.
      {WALK, 0.70f, -1, -1, 1.0f, WALK},
      {WALK, 0.72f, -1, -1, 1.0f, RUN},
      {RUN, 0.67f, -1, -1, 1.0f, RUN},
      {RUN, 0.65f, -1, -1, 1.0f, WALK},
      {WAIT, 0.04f, -1, -1, 1.0f, WAIT},
      {WAIT, 0.06f, -1, -1, 1.0f, WALK},
  };
  for (const Case& c : cases) {
    m->timeSinceState[RUN] = c.sinceRun;
    m->timeSinceState[WAIT] = c.sinceWait;
    m->timeInState = c.inState;
    EXPECT_EQ(Run(c.state, c.ratio), c.next)
        << g_StateInfos[c.state].name << " at " << c.ratio << ", run " << c.sinceRun << ", wait " << c.sinceWait;
  }
}

TEST_F(WalkStates, AFallLandsInTheGaitOfItsSpeed) {
  struct Case {
    float ratio;
    MOVE_STATES next;
  // A landing at 0.3 of the run speed still waits: the walk's share is
  // above 0.305, kept over the rounder 0.3 one may read elsewhere.
  } cases[] = {{0.2f, WAIT}, {0.3f, WAIT}, {0.31f, WALK}, {0.71f, WALK}, {0.72f, RUN}};
  for (const Case& c : cases) {
    Stand();
    EXPECT_EQ(Run(FALL, c.ratio, true), c.next) << c.ratio;
  }
  // In the air it keeps falling, even at the top of its fall, slower than
  // the fall speed: a fall lands on the ground, not on its speed. Walking
  // off the ground, WALK keeps its ground for half a second (the probe's
  // recent ground), then falls.
  TunableScope tunables;
  tunables.Set(104, 1.0f);
  m->DisableFlag(kOnGround);
  m->heightAboveGround = 2.0f;
  EXPECT_EQ(Run(FALL, 0.5f, true), FALL);
  EXPECT_EQ(Run(FALL, 0.0f, true), FALL) << "at the top of the fall";
  m->timeInState = 1.0f;
  EXPECT_EQ(Run(WALK, 0.5f), WALK) << "a short gap is walked over";
  m->groundedRecently = 0;
  EXPECT_EQ(Run(WALK, 0.5f), FALL);
}

// A creature that moves without the decor never gets the ground contact a
// fall lands on: put into FALL, hovering over the slab, it stands again
// within the frame.
TEST_F(WalkStates, ACreatureWithoutTheDecorPutIntoAFallStandsWithinAFrame) {
  TunableScope tunables;
  tunables.Set(104, 1.0f).Set(111, 0.1f);
  m->eventFlags |= MoverHigh(0x2);
  m->SetMyPos(Vec3f(0, 0.5f, 0), true, true, true);
  m->DisableFlag(kOnGround);
  m->groundedRecently = 0;
  m->ForceCurrentState(FALL);
  m->Update(1.0f / 60);
  EXPECT_EQ(m->currentState, WAIT) << g_StateInfos[m->currentState].name;
}

TEST_F(WalkStates, OnlyAPlayerThatWaitedAMomentAgoTeetersAtTheLedge) {
  MakePlayer(m);
  struct Case {
    const char* what;
    float x;          // along the slab, whose edge is at 2
    float sinceWait;  // -1: never waited
    float stick, horizSpeed;
    bool player;
    bool teeters;
  } cases[] = {
      {"at the edge", 1.98f, 1.0f, 0.5f, 0.0f, true, true},
      {"in the middle", 0.0f, 1.0f, 0.5f, 0.0f, true, false},
      {"never waited", 1.98f, -1.0f, 0.5f, 0.0f, true, false},
      {"waited just now", 1.98f, 0.1f, 0.5f, 0.0f, true, false},
      {"running over at full speed", 1.98f, 1.0f, 1.0f, 0.9f * kRunSpeed, true, false},
      {"full stick, slow", 1.98f, 1.0f, 1.0f, 0.5f * kRunSpeed, true, true},
      {"not a player", 1.98f, 1.0f, 0.5f, 0.0f, false, false},
  };
  for (const Case& c : cases) {
    SetPlayer(m, c.player);
    m->SetMyPosAndRot(Vec3f(c.x, 0, 0), QUAT_NULL, false, false, false);
    m->framePos = Vec3f(c.x, 0, 0);
    m->timeSinceState[WAIT] = c.sinceWait;
    m->horizSpeed = c.horizSpeed;
    command.moveDir = Vec3f(1, 0, 0);
    command.stick = Vec3f(c.stick, 0, 0);
    EXPECT_EQ(PST_TOOLS_NearFalling(m, kDt, command), c.teeters) << c.what;
  }
}

TEST_F(WalkStates, TheMotionsSectorAgainstTheFacingWanted) {
  struct Case {
    Vec3f speed, watch;
    int sector;
  } cases[] = {
      {Vec3f(0, 0, 0.05f), Vec3f(0, 0, 1), 0},  // too slow
      {Vec3f(0, 0, 1), Vec3f(0, 0, 1), 0},
      {Vec3f(-1, 0, 1), Vec3f(0, 0, 1), 1},
      {Vec3f(-1, 0, 0), Vec3f(0, 0, 1), 2},
      {Vec3f(0, 0, -1), Vec3f(0, 0, 1), 4},
      {Vec3f(1, 0, 0), Vec3f(0, 0, 1), 6},
      {Vec3f(1, 0, 0.02f), Vec3f(0, 0, 1), 6},
      {Vec3f(0.02f, 0, 1), Vec3f(0, 0, 1), 8},
      // Facing left, moving forward: the motion is to the right.
      {Vec3f(0, 0, 1), Vec3f(-1, 0, 0), 6},
  };
  for (const Case& c : cases) {
    m->totalSpeed = c.speed;
    m->watchSpeed = c.watch;
    EXPECT_EQ(PST_TOOLS_GetAnimationDir(m), c.sector) << c.speed.x << "," << c.speed.z;
  }
  EXPECT_EQ(MoveAnimDirTab[2], VEC3F_LEFT);
  EXPECT_EQ(MoveAnimDirTab[8], VEC3F_FRONT);
}

TEST_F(WalkStates, TheTurnsRoundAndTheRepulsionsWayOut) {
  // The run's U-turn brakes quadratically over its animation.
  m->SetMyPosAndRot(VEC3F_NULL, QUAT_NULL, false, false, false);
  m->timeInState = 0.0f;
  m->SetTotalSpeed(Vec3f(0, 0, 4));
  m->currentState = m->lastRunState = RUNUTURNSTART;
  m->isFirstFrame = 1;
  PST_Func_RunUturnStart(m, kDt, command);
  EXPECT_EQ(m->currentAnim, 16);
  m->isFirstFrame = 0;
  m->animDuration = 1.0f;
  m->timeInState = 0.5f;
  PST_Func_RunUturnStart(m, kDt, command);
  EXPECT_NEAR(std::hypot(m->totalSpeed.x, m->totalSpeed.z), 1.0f, 1e-4f) << "a quarter at half the animation";
  m->timeInState = 1.1f;
  PST_Func_RunUturnStart(m, kDt, command);
  EXPECT_EQ(m->currentState, RUNUTURNEND);

  // The command's U-turn: which way, or none for a target on the creature.
  RecordingGameServices_G& services = game;
  services.playerAgent = m->agentPtr;
  struct Case {
    Vec3f target;
    MOVE_STATES next;
    int anim;
  } cases[] = {
      {Vec3f(0, 0, 5), UTURNBYCOMMAND, 24}, {Vec3f(5, 0, 0), UTURNBYCOMMAND, 24},
      {Vec3f(-5, 0, 0), UTURNBYCOMMAND, 25}, {Vec3f(0, 3, 0), WAIT, 0},
  };
  for (const Case& c : cases) {
    m->currentAnim = 0;
    m->SetMyPosAndRot(VEC3F_NULL, QUAT_NULL, false, false, false);
    m->framePos = VEC3F_NULL;
    m->wanderOffset = c.target;
    m->timeInState = 0.0f;
    m->currentState = m->lastRunState = UTURNBYCOMMAND;
    m->isFirstFrame = 1;
    PST_Func_UturnByCommand(m, kDt, command);
    EXPECT_EQ(m->currentState, c.next) << c.target.x << "," << c.target.y << "," << c.target.z;
    EXPECT_EQ(m->currentAnim, c.anim) << c.target.x;
  }
  services.playerAgent = nullptr;
  EXPECT_EQ(Run(UTURNBYCOMMAND, 0.0f, true), WAIT) << "no player in the game";

  // Repulsed without a ground to tell: after 3 s it jumps free.
  m->groundHitNode = Node_KHdl();
  m->timeInState = 2.5f;
  EXPECT_EQ(Run(REPULSED, 0.0f), REPULSED);
  m->timeInState = 3.1f;
  EXPECT_EQ(Run(REPULSED, 0.0f), DEGAGJUMP);
  m->groundHitNode = NodeOf("GROUND")->GetNodeHdl();
  m->timeInState = 0.5f;
  EXPECT_EQ(Run(REPULSED, 0.0f), WAIT) << "standing on what no longer repulses";
}

TEST_F(WalkStates, APlayerWaitingVariesItsIdleAfterFiveSecondsAndSpeaksAfterSixMinutes) {
  MakePlayer(m);
  InitRandom(7);
  Run(WAIT, 0.0f, true);
  EXPECT_EQ(m->currentAnim, 1);
  std::vector<std::pair<float, int>> variations;
  int draws = 0;
  for (float t = 0.05f; t < 400.0f; t += 0.05f) {
    m->timeInState = t;
    const float mark = m->stateMarkTime;
    m->currentAnim = 0;
    Run(WAIT, 0.0f);
    ASSERT_EQ(m->currentState, WAIT);
    if (t <= 5.0f) {
      ASSERT_EQ(m->currentAnim, 1) << t;
    }
    if (t > mark) ++draws;
    if (m->currentAnim == 272 || m->currentAnim == 273) variations.push_back({t, m->currentAnim});
  }
  ASSERT_FALSE(variations.empty());
  EXPECT_GT(variations.front().first, 5.0f);
  int a = 0;
  for (size_t i = 0; i < variations.size(); ++i) {
    a += variations[i].second == 272;
    if (i > 0) {
      EXPECT_GE(variations[i].first - variations[i - 1].first, 3.0f) << "3 s after each variation";
    }
  }
  // Each of the two with a quarter of the draws.
  EXPECT_NEAR(static_cast<float>(a) / draws, 0.25f, 0.05f);
  EXPECT_NEAR(static_cast<float>(variations.size() - a) / draws, 0.25f, 0.05f);
  long dialogs = 0;
  for (const std::string& e : game.effects) dialogs += e == "dialog NO_EVENT";
  EXPECT_EQ(dialogs, static_cast<long>((400.0f - 360.0f) / 0.05f)) << "every loop end after 360 s";

  // A computer creature never varies.
  SetPlayer(m, false);
  m->timeInState = 50.0f;
  m->stateMarkTime = 0.0f;
  for (int i = 0; i < 20; ++i) {
    m->currentAnim = 0;
    Run(WAIT, 0.0f);
    EXPECT_EQ(m->currentAnim, 0);
  }
}

TEST_F(WalkStates, AWaitOwedAFadeGivesOneAndACutSceneKeepsTheCreatureParked) {
  m->fadeInOnWait = 1;
  Run(WAIT, 0.0f, true);
  Run(WAIT, 0.0f, true);
  long fades = 0;
  for (const std::string& e : game.effects) fades += e == "fade from black 0.5";
  EXPECT_EQ(fades, 1);

  game.cutScenePlaying = true;
  command.moveDir = Vec3f(1, 0, 0);
  command.buttons[PCommand_K::JUMP].pressed = 1;
  EXPECT_EQ(Run(WAITRTC, 0.5f), WAITRTC);
  EXPECT_EQ(m->totalSpeed, VEC3F_NULL) << "held still on the floor";
  game.cutScenePlaying = false;
  game.frozen = true;
  EXPECT_EQ(Run(WAITRTC, 0.5f), WAITRTC);
  game.frozen = false;
  EXPECT_EQ(Run(WAITRTC, 0.5f), WAIT);
}

TEST_F(WalkStates, TheSmellSearchNeedsAFifthOfASecondsHoldWhereTheLevelAllowsIt) {
  Missions missions;
  MakePlayer(m);
  command.buttons[PCommand_K::SEARCH].held = 1;
  EXPECT_FALSE(PST_DoesSmelloSearch(m, kDt, command));
  EXPECT_TRUE(PST_DoesSmelloSearch(m, kDt, command)) << "0.2 s held";
  command.buttons[PCommand_K::SEARCH].held = 0;
  EXPECT_FALSE(PST_DoesSmelloSearch(m, kDt, command));
  command.buttons[PCommand_K::SEARCH].held = 1;
  EXPECT_FALSE(PST_DoesSmelloSearch(m, kDt, command)) << "a release starts the hold again";

  // Each player's hold is its own.
  CreaturesMove_G* other = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
  ASSERT_NE(other, nullptr);
  MakePlayer(other);
  PCommand_K released;
  PST_DoesSmelloSearch(other, kDt, released);
  EXPECT_TRUE(PST_DoesSmelloSearch(m, kDt, command));

  missions.current = "MB";
  EXPECT_FALSE(PST_DoesSmelloSearch(m, kDt, command)) << "refused in MB";
  missions.won = "MB/MISSION_TUTORIAL5";
  EXPECT_TRUE(PST_DoesSmelloSearch(m, kDt, command));
  missions.won = "KN/MISSION_CHASE1";
  missions.current = "XX";
  EXPECT_FALSE(PST_DoesSmelloSearch(m, kDt, command)) << "refused everywhere after the chase";
  missions.won.clear();
  SetPlayer(m, false);
  EXPECT_FALSE(PST_DoesSmelloSearch(m, kDt, command)) << "not a player";

  // The search lasts while held, and ends the frame after the release.
  SetPlayer(m, true);
  EXPECT_EQ(Run(SMELLOSEARCH, 0.0f, true), SMELLOSEARCH);
  EXPECT_EQ(m->currentAnim, 417);
  command.buttons[PCommand_K::SEARCH].held = 0;
  EXPECT_EQ(Run(SMELLOSEARCH, 0.0f), WAIT);
}

}  // namespace

}  // namespace walkstatestest
