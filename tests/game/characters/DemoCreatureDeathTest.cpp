// The demo disc's drowning and death played in-process: the level holds the
// pool over the pond and the death cut-scene's place "RTC_DEATH" with its
// "PERSO_POS"; PLAYER01, drowning with health left, fades out, goes back to
// its checkpoint and waits there; drowning with its last health point, it
// dies: the cut-scene DTH_DROW is loaded and played on "RTC_DEATH", then the
// player returns to its checkpoint with one life fewer and its health full.
// (The fall into the pool's water reaches DROWN through IMPACTWATER, which
// another family of states builds: the drowning is entered here as that
// state enters it.) The start-up runs without its cut-scene INTRO, which
// holds the player still.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/FakeInput.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoDeath.h"
#include "tools/demodisc/DemoLevel.h"

namespace democreaturedeathtest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoCreatureDeath : public GameLayerFixture {
 protected:
  void SetUp() override {
    GameLayerFixture::SetUp();
    std::string error;
    const std::string script = disc.Root() + "/NOINTRO.TSC";
    ASSERT_TRUE(WriteStartUpWithoutCutScene(kUserTsc, script));
    ASSERT_TRUE(DemoLevel::WriteDisc(disc.Root(), script, error)) << error;
    Start();
    gData.FixedFrames = 1.0f;
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    for (int f = 0; f < 900 && !(Player() && Loaded() && !Frozen()); ++f) _CoreMainLoop();
    ASSERT_NE(Player(), nullptr);
    ASSERT_FALSE(Frozen());
    m = dynamic_cast<PlayerMove_G*>(Player()->MoveCache);
    ASSERT_NE(m, nullptr);
  }
  static LevelAgent_G* Level() {
    ScriptManager_G* sm = Sm();
    return sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
  }
  static bool Loaded() { return Level() && Level()->restorePlayerPos; }
  static bool Frozen() { return !Level() || Level()->PlayerInteractionsFreezed(); }
  static Game_K* Game() { return gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr; }
  static Player_G* Player() {
    Game_K* game = Game();
    return game ? dynamic_cast<Player_G*>(game->GetPlayer(0).GetPtr()) : nullptr;
  }
  // Frames until the player waits (or the count runs out); the states met
  // on the way go to the trace, and whether the death cut-scene played.
  bool RunUntilWait(int frames) {
    for (int f = 0; f < frames; ++f) {
      _CoreMainLoop();
      Note();
      rtcPlayed = rtcPlayed || RtcScriptAgent_G::IsPlayingRtc();
      if (m->currentState == WAIT) return true;
    }
    return false;
  }
  void Note() {
    const std::string s = g_StateInfos[m->currentState].name;
    if (trace.size() < s.size() || trace.substr(trace.size() - s.size()) != s) trace += (trace.empty() ? "" : " ") + s;
  }
  Vec3f Pos() const { return m->NodePtr()->GetWorldTranslation(); }
  // Drowns the player, as the fall into the pool's water does.
  void Drown() {
    trace.clear();
    rtcPlayed = false;
    m->ForceCurrentState(DROWN);
  }

  FakeRemotes remotes;
  TempDisc disc;
  PlayerMove_G* m = nullptr;
  std::string trace;
  bool rtcPlayed = false;
};

TEST_F(DemoCreatureDeath, DrowningReturnsThePlayerToItsCheckpointAndTheLastHealthPointCostsALifeThroughTheCutScene) {
  World_K* world = Game()->GetWorldPtr();
  ASSERT_NE(world, nullptr);
  ASSERT_NE(world->GetNodeByName(Name_K(DemoDeath::kPool)).GetPtr(), nullptr);
  Node_K* death = world->GetNodeByName(Name_K(DemoDeath::kDeathNode)).GetPtr();
  ASSERT_NE(death, nullptr);
  EXPECT_NE(death->FindNodeByName(DemoDeath::kPersoPos).GetPtr(), nullptr);

  // The player's checkpoint: the pond's bank, where the pool's start spot is.
  const Vec3f bank(DemoDeath::kPoolStartAt[0], DemoDeath::kPoolStartAt[1], DemoDeath::kPoolStartAt[2]);
  Player()->CheckPointPos = bank;
  PlayerSaveStruct_G& vitals = Sm()->GetVitals();
  vitals.health = 3;
  vitals.lives = 5;

  Drown();
  ASSERT_TRUE(RunUntilWait(300)) << trace;
  EXPECT_EQ(trace, "DROWN CHECKPOINT WAIT");
  EXPECT_EQ(vitals.health, 2) << "a drowning costs 1 at the demo's difficulty";
  EXPECT_EQ(vitals.lives, 5);
  EXPECT_NEAR((Pos() - bank).GetNorm(), 0.0f, 0.5f) << "back at the checkpoint";
  EXPECT_FALSE(rtcPlayed);
  std::printf("PLAYER01 (health 3): %s, at (%.1f, %.1f, %.1f)\n", trace.c_str(), Pos().x, Pos().y, Pos().z);

  // The last health point: the death and its cut-scene.
  m->SetMyPos(Vec3f(0, 0, -20), false, false, true);
  vitals.health = 1;
  Drown();
  ASSERT_TRUE(RunUntilWait(900)) << trace;
  EXPECT_EQ(trace, "DROWN DEATHBLUR DEATHEND CHECKPOINT WAIT");
  EXPECT_TRUE(rtcPlayed) << "DTH_DROW played";
  EXPECT_EQ(vitals.lives, 4) << "one life for the death";
  EXPECT_EQ(vitals.health, vitals.healthMax) << "a lost life refills the health";
  EXPECT_NEAR((Pos() - bank).GetNorm(), 0.0f, 0.5f) << "back at the checkpoint";
  std::printf("PLAYER01 (health 1): %s, lives %ld\n", trace.c_str(), vitals.lives);
}

}  // namespace

}  // namespace democreaturedeathtest
