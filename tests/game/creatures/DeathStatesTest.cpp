// Drowning, the death cut-scene and the return to the checkpoint: the paths
// from drowning back to the wait with the lives they cost, the damage of a
// drowning by difficulty, a cancelled return, a return made although the
// state is left early, a death that waits for a playing cut-scene, the
// wait for the cut-scene's load, the waits that would never end, and what
// the objects above (collectables, conditions) and the sight bookkeeping
// hear of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/creatures/DeathStates.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/PlayerStateKit.h"

namespace deathstatestest {

namespace {

constexpr float kDt = 0.1f;

const char* Name(MOVE_STATES s) { return g_StateInfos[s].name; }

// The wait is held still, so that a chain ends there.
int32_t HeldWait(CreaturesMove_G*, float, PCommand_K&) { return 0; }

class DeathStates : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    ASSERT_NE(Load({MoverBody("C", 0, 2, 0)}), nullptr);
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    MakePlayer(m);
    m->UpdateFastPtrs();
    game.hasCheckPoint = true;
    game.checkPointPos = Vec3f(7, 1, 3);
    game.creatureAgent = m->agentPtr;
    game.creature = &creature;
    savedWait_ = CreaturesMove_G::BindStateFunc(WAIT, HeldWait);
  }
  void TearDown() override {
    CreaturesMove_G::BindStateFunc(WAIT, savedWait_);
    game.creature = nullptr;
    CreatureFixture::TearDown();
  }
  // Puts the creature in the state as a forced change would, then runs the
  // machine frame by frame until it waits (or a frame cap); the states it
  // went through, each once.
  std::vector<std::string> Chain(MOVE_STATES from, int frames = 200) {
    m->ForceCurrentState(from);
    std::vector<std::string> seen;
    for (int f = 0; f < frames; ++f) {
      Frame();
      const std::string s = Name(m->currentState);
      if (seen.empty() || seen.back() != s) seen.push_back(s);
      if (m->currentState == WAIT) break;
    }
    return seen;
  }
  // One frame of the machine and of the fader.
  void Frame() {
    m->ManageStates(kDt, command);
    level.Tick(kDt);
  }
  long Count(const std::vector<std::string>& log, const std::string& entry) const {
    long n = 0;
    for (const std::string& e : log) n += e == entry;
    return n;
  }

  RecordingLevelServices level;
  RecordingMissionServices missions;
  RecordingDeathObjects objects;
  TestCreature creature;
  CreaturesMove_G* m = nullptr;
  PCommand_K command;

 private:
  StateFunc_G savedWait_ = nullptr;
};

using Path = std::vector<std::string>;

TEST_F(DeathStates, EachDeathPathEndsWaitingAtTheCheckpointAndTakesOneLifeThroughTheCutScene) {
  struct Case {
    const char* what;
    long health;
    bool rtcPlace;
    Path path;
    long livesLost;
    const char* rtc;
    // The flying collectables stopped (the drowning's end, the death's
    // start, the return) and the conditions told (the death's end, the
    // return).
    long stopped, told;
  } cases[] = {
      {"drowned, health left", 3, true, {"DROWN", "CHECKPOINT", "WAIT"}, 0, nullptr, 2, 1},
      {"drowned, no health left", 1, true, {"DROWN", "DEATHBLUR", "DEATHEND", "CHECKPOINT", "WAIT"}, 1, "rtc DTH_DROW",
       3, 2},
      // DEATHBLUR hands over in the frame it starts: it is left (below) but
      // never current at a frame's end.
      {"drowned, the level has no death cut-scene", 1, false, {"DROWN", "CHECKPOINT", "WAIT"}, 1, nullptr, 3, 2},
  };
  for (const Case& c : cases) {
    level.log.clear();
    missions.log.clear();
    objects.log.clear();
    level.health = c.health;
    level.lives = 5;
    level.deathRtc = c.rtcPlace;
    m->futurePosRotValid = 0;
    EXPECT_EQ(Chain(DROWN), c.path) << c.what;
    EXPECT_EQ(level.lives, 5 - c.livesLost) << c.what;
    EXPECT_EQ(Count(level.log, "life 1"), c.livesLost) << c.what;
    EXPECT_EQ(Count(level.log, "no fade after rtc"), c.livesLost) << c.what << ": through DEATHBLUR";
    EXPECT_EQ(level.Entries("rtc DTH").size(), c.rtc ? 1u : 0u) << c.what;
    if (c.rtc) {
      EXPECT_EQ(level.Entries("rtc DTH")[0], c.rtc) << c.what;
    }
    // Back at the checkpoint, the camera reset, the missions and conditions told once.
    EXPECT_TRUE(m->futurePosRotValid) << c.what;
    ExpectVecNear(m->futurePos, game.checkPointPos, c.what);
    EXPECT_EQ(Count(missions.log, "died"), 1) << c.what;
    EXPECT_EQ(Count(level.log, "camera"), 1) << c.what;
    EXPECT_EQ(m->fadeInOnWait, 0) << c.what << ": the checkpoint faded in itself";
    EXPECT_EQ(Count(level.log, "fade from black 0.5"), 1) << c.what;
    EXPECT_EQ(Count(objects.log, "collectables"), c.stopped) << c.what;
    EXPECT_EQ(Count(objects.log, "conditions"), c.told) << c.what;
  }
}

TEST_F(DeathStates, DrowningCostsHealthByTheDifficulty) {
  const long damage[] = {1, 1, 1, 2, 4};
  for (long difficulty = 0; difficulty <= 4; ++difficulty) {
    level.log.clear();
    game.effects.clear();
    level.difficulty = difficulty;
    level.health = 8;
    m->deathCause = 5;
    m->ForceCurrentState(DROWN);
    m->SetTotalSpeed(Vec3f(1, -2, 0));
    Frame();
    EXPECT_EQ(level.health, 8 - damage[difficulty]) << difficulty;
    EXPECT_EQ(m->deathCause, 0);
    EXPECT_EQ(m->totalSpeed, VEC3F_NULL);
    EXPECT_EQ(m->fadeInOnWait, 1);
    EXPECT_EQ(level.Entries("difficulty"), std::vector<std::string>{"difficulty 2 33 180"});
    EXPECT_EQ(Count(level.log, "fade to black 0.5"), 1);
  }
}

TEST_F(DeathStates, ACancelledReturnWaitsAtOnceUnlessACheckpointVolumeAskedForIt) {
  missions.cancelCheckPoint = true;
  creature.CheckPointPending = 0;
  EXPECT_EQ(Chain(CHECKPOINT, 1), Path{"WAIT"});
  EXPECT_FALSE(m->futurePosRotValid) << "no return";
  EXPECT_EQ(Count(missions.log, "died"), 0);
  creature.CheckPointPending = 1;
  EXPECT_EQ(Chain(CHECKPOINT), (Path{"CHECKPOINT", "WAIT"}));
  EXPECT_EQ(creature.CheckPointPending, 0);
  EXPECT_TRUE(m->futurePosRotValid);
}

TEST_F(DeathStates, TheReturnForgetsWhoSawThePlayerButACancelledOneDoesNot) {
  for (const bool cancelled : {true, false}) {
    m->sightLevel = 0.7f;
    m->sightLevel2 = 0.4f;
    m->sightPageByte = m->sightPageBytePrev = 1;
    m->OnSightCreatures(true, m->agentPtr);
    m->OnDangerCreatures(true, m->agentPtr);
    missions.cancelCheckPoint = cancelled;
    creature.CheckPointPending = 0;
    m->ForceCurrentState(CHECKPOINT);
    Frame();
    const bool kept = cancelled;  // a cancelled return ends before the reset
    EXPECT_EQ(m->sightLevel > 0.0f, kept) << cancelled;
    EXPECT_EQ(m->sightLevel2 > 0.0f, kept) << cancelled;
    EXPECT_EQ(m->sightPageByte != 0, kept) << cancelled;
    EXPECT_EQ(m->sightPageBytePrev != 0, kept) << cancelled;
    EXPECT_EQ(m->onSight.GetSize() > 0, kept) << cancelled;
    EXPECT_EQ(m->onDanger.GetSize() > 0, kept) << cancelled;
  }
}

TEST_F(DeathStates, LeftBeforeTheScreenIsBlackTheCheckpointStillReturnsThePlayer) {
  m->ForceCurrentState(CHECKPOINT);
  level.fadeState = 2;
  Frame();
  ASSERT_EQ(m->currentState, CHECKPOINT);
  EXPECT_FALSE(m->futurePosRotValid);
  m->SetCurrentState(FALL);
  Frame();
  EXPECT_TRUE(m->futurePosRotValid);
  ExpectVecNear(m->futurePos, game.checkPointPos, "returned on leaving");
  EXPECT_EQ(missions.log, (std::vector<std::string>{"died", "chase end"}));
  EXPECT_EQ(objects.log, std::vector<std::string>{"conditions"}) << "only a return in time stops the collectables";
}

TEST_F(DeathStates, ADeathDuringACutSceneWaitsForItsEnd) {
  level.health = 0;
  level.playingRtc = true;
  missions.active = {8};
  m->deathCause = 3;
  m->ForceCurrentState(DEATHBLUR);
  for (int f = 0; f < 30; ++f) Frame();
  EXPECT_EQ(m->currentState, DEATHBLUR);
  EXPECT_EQ(m->stateByte, 0);
  EXPECT_EQ(Count(missions.log, "chase start"), 30) << "told every frame the cut-scene holds it";
  level.playingRtc = false;
  Frame();
  EXPECT_EQ(m->stateByte, 1);
  EXPECT_EQ(Count(level.log, "fade to black 1.0"), 1);
  for (int f = 0; f < 10 && m->currentState == DEATHBLUR; ++f) Frame();
  EXPECT_EQ(m->currentState, DEATHEND);
  // A chase names the human's cut-scene whatever the cause.
  EXPECT_EQ(level.Entries("rtc"), std::vector<std::string>{"rtc DTH_HUMA"});
  EXPECT_EQ(Count(level.log, "no fade after rtc"), 1) << "DEATHBLUR's leaving";
}

TEST_F(DeathStates, TheDeathCutSceneIsNamedByTheCause) {
  const char* names[] = {"rtc DTH_DROW", "rtc DTH_HUMA", "rtc DTH_DOG", "rtc DTH_FALL", "rtc DTH_LONG", "rtc DTH_HEAL",
                         "rtc DTH_HEAL"};
  for (int cause = 0; cause < 7; ++cause) {
    level.log.clear();
    m->deathCause = cause;
    m->ForceCurrentState(DEATHBLUR);
    for (int f = 0; f < 12 && m->currentState == DEATHBLUR; ++f) Frame();
    EXPECT_EQ(level.Entries("rtc DTH"), std::vector<std::string>{names[cause]}) << cause;
  }
}

TEST_F(DeathStates, TheEndOfTheDeathWaitsForTheLoadButNotForEver) {
  m->ForceCurrentState(DEATHEND);
  level.loading = true;
  for (int f = 0; f < 50; ++f) Frame();
  EXPECT_EQ(m->currentState, DEATHEND) << "held while loading";
  level.loading = false;
  int frames = 0;
  while (m->currentState == DEATHEND && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(m->currentState, CHECKPOINT);
  EXPECT_EQ(frames, 6) << "0.5 s after the load";
  EXPECT_EQ(level.lives, 4);
  EXPECT_EQ(Count(level.log, "rtc over"), 1);

  // A load that never ends holds it 10 s, then the player goes on.
  m->ForceCurrentState(DEATHEND);
  level.loading = true;
  frames = 0;
  while (m->currentState == DEATHEND && frames < 300) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(m->currentState, CHECKPOINT);
  EXPECT_NEAR(frames, 106, 2);
  EXPECT_TRUE(scope->ConsoleSaid("DEATHEND: console lines wait or a packed file is open still after 10 s"));
}

TEST_F(DeathStates, AFadeThatNeverEndsReleasesTheCheckpointAfterTenSeconds) {
  level.fadeState = 2;
  m->ForceCurrentState(CHECKPOINT);
  int frames = 0;
  while (m->currentState == CHECKPOINT && frames < 300) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(m->currentState, WAIT);
  EXPECT_NEAR(frames, 101, 2);
  EXPECT_TRUE(scope->ConsoleSaid("CHECKPOINT: the screen fades still after 10 s"));
}

}  // namespace

}  // namespace deathstatestest
