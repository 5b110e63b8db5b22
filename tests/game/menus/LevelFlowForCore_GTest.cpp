// The demo disc played in-process with the game layer's own answers to the
// level flow (no recording double): a cut-scene keeps the windows hidden
// through a pause, a player in a state that ignores the pad is frozen and
// takes no hit, a creature kept through its game's suspension comes back
// with the level, and a loaded save puts the player back where it was.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "tests/support/DemoDiscCopy.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/Player_G.h"
#include "game/core/GameLogicAgent_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelFlowServices_G.h"
#include "game/core/MenuLogicAgent_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/hud/BaseInGameDatas_G.h"
#include "game/menus/MemoryCardManager_C.h"
#include "game/missions/MissionManager_G.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"

namespace levelflowforcoretest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

// Plays the demo disc from boot for each test. The accessors look their agent up again on every
// call, which matters because going back to the menu and relaunching changes which game and player
// exist.
class LevelFlowForCore_GTest : public GameLayerFixture {
 protected:
  void SetUp() override {
    GameLayerFixture::SetUp();
    consoleBoot = 1;
    mainMenuActivation = MENU_NONE;
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    gData.FixedFrames = 1.0f;
    ASSERT_TRUE(gData.Cons->InterpCommand("CreatGlobalInGameDatas"));
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    // Being active is not enough: the start-up script's pushed commands must have drained too, or
    // they would still run in the middle of a test.
    ASSERT_TRUE(Until([] { return Logic() && Logic()->IsGameActive() && gData.Cons->NbPushedCommand() == 0; }));
  }
  void TearDown() override {
    consoleBoot = 1;
    mainMenuActivation = MENU_NONE;
    GameLayerFixture::TearDown();
  }
  // Tests the condition before each frame, so a condition that already holds costs no frame. It is
  // evaluated once more for the result, so a condition with side effects must bear being called
  // twice in the same state.
  template <class Cond>
  static bool Until(Cond cond, int frames = 400) {
    for (int f = 0; f < frames && !cond(); ++f) _CoreMainLoop();
    return cond();
  }
  static GameLogicAgent_G* Logic() { return dynamic_cast<GameLogicAgent_G*>(Sm()->GetGameLogicAgent()); }
  static LevelAgent_G* Level() { return dynamic_cast<LevelAgent_G*>(Sm()->GetLevelAgent().GetPtr()); }
  // Null while no game exists or its first player is not a Player_G, so it can be polled during
  // loading.
  static Player_G* Player() {
    Game_K* game = gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr;
    return game ? dynamic_cast<Player_G*>(game->GetPlayer(0).GetPtr()) : nullptr;
  }
  static MemoryCardManager_C* Cards() { return dynamic_cast<MemoryCardManager_C*>(ResolveHandle_K(Sm()->GetMcMgr())); }
  static MissionManager_G* Missions() {
    return dynamic_cast<MissionManager_G*>(ResolveHandle_K(Sm()->GetMissionManager()));
  }
  // Past the start-up's cut-scene and the lines it held, the player free.
  static bool Playing() {
    // The cut-scene has to be ended first, since the wait below does not finish while one plays.
    // Player() is tested before the level and the pad lock are read, so the wait can run while the
    // player does not exist yet.
    EndDemoCutScene();
    return Until([] {
      return gData.Cons->NbPushedCommand() == 0 && !RtcScriptAgent_G::IsPlayingRtc() && Player() &&
             !Level()->PlayerInteractionsFreezed() && Player()->InputLockFrames == 0;
    });
  }
  // One switch for the shared display and the players' own.
  static bool WindowsShown() { return BaseInGameDatas_G::InterfaceWindowDraw; }

  TempDisc disc;
};

}  // namespace

TEST_F(LevelFlowForCore_GTest, ThePauseDuringTheCutSceneKeepsTheWindowsHiddenAndAfterItShowsThemWithADeadPad) {
  const LevelFlowServices_G& installed = LevelFlowServices_G::Get();
  // typeid on a reference to a polymorphic object gives its dynamic type, so a difference means a
  // derived class is installed and not the base answers.
  EXPECT_NE(typeid(installed), typeid(LevelFlowServices_G)) << "the game layer's answers";
  // The test needs the cut-scene still running, so it waits for its start and does not call
  // Playing(), which would end it.
  ASSERT_TRUE(Until([] { return RtcScriptAgent_G::IsPlayingRtc(); }, 60)) << "INTRO plays";
  Player_G* player = Player();
  ASSERT_NE(player, nullptr);
  GameLogicAgent_G* logic = Logic();
  logic->PauseGame(0, MENU_PAUSE, nullptr);
  EXPECT_FALSE(WindowsShown());
  _CoreMainLoop();
  logic->StopPauseGame();
  // The pad lock is set even under the cut-scene; it is the windows alone that behave differently
  // in the two halves of this test.
  EXPECT_EQ(player->InputLockFrames, 5);
  EXPECT_FALSE(WindowsShown()) << "the windows stay hidden under the cut-scene";

  // Outside a cut-scene the same unpause shows them, the pad dead 5 frames.
  ASSERT_TRUE(Playing());
  logic->PauseGame(0, MENU_PAUSE, nullptr);
  EXPECT_FALSE(WindowsShown());
  _CoreMainLoop();
  logic->StopPauseGame();
  EXPECT_TRUE(WindowsShown());
  EXPECT_EQ(player->InputLockFrames, 5);
  // Ten frames leave room for the five locked ones to run out.
  EXPECT_TRUE(Until([player] { return player->InputLockFrames == 0; }, 10)) << "it counts down";
}

TEST_F(LevelFlowForCore_GTest, APlayerInAStateThatIgnoresThePadIsFrozenTakesNoHitAndStillDrowns) {
  ASSERT_TRUE(Playing());
  Player_G* player = Player();
  CreaturesMove_G* m = player->MoveCache;
  ASSERT_NE(m, nullptr);
  PlayerSaveStruct_G& vitals = Sm()->GetVitals();
  // Health is traced from 3: the free hit takes it to 2, the drowning takes it to 1, and the
  // refused hit leaves it at 1.
  vitals.health = 3;
  EXPECT_TRUE(player->SetImpact(1)) << "free, it takes hits";
  EXPECT_EQ(vitals.health, 2);

  m->ForceCurrentState(DROWN);
  // One frame is run so that the forced state takes effect: the freeze and the lost point are both
  // read after it.
  _CoreMainLoop();
  ASSERT_EQ(m->currentState, DROWN);
  EXPECT_TRUE(Level()->PlayerInteractionsFreezed());
  EXPECT_EQ(vitals.health, 1) << "the drowning's own point is taken";
  EXPECT_FALSE(player->SetImpact(1));
  EXPECT_EQ(vitals.health, 1) << "a hit meanwhile is refused";
}

TEST_F(LevelFlowForCore_GTest, ACreatureKeptThroughItsGamesSuspensionRunsAgainWhenTheLevelStarts) {
  ASSERT_TRUE(Playing());
  Creatures_G* creature = nullptr;
  for (long i = 0; i < Creatures_G::GetAgentCount() && !creature; ++i)
    if (Creatures_G* c = Creatures_G::GetIndAgent(i); c && !c->IsPlayer() && c->GetObjectMove().GetPtr()) creature = c;
  ASSERT_NE(creature, nullptr);
  ObjectMove_K* mover = creature->GetObjectMove().GetPtr();
  // Both bits are stripped from the base value, so each case runs with exactly the bits it names,
  // whatever the creature had before.
  const uint32_t flags = creature->classFlags & ~(Creatures_G::kNoSuspend | Creatures_G::kSleeping);
  struct Case {
    const char* what;
    uint32_t set;
    bool runs;
  } cases[] = {
      {"kept through the suspension", Creatures_G::kNoSuspend, true},
      {"kept, and held back from its restoration", Creatures_G::kNoSuspend | Creatures_G::kSleeping, false},
      {"suspended with its game", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The mover is stopped by hand first, so finding it active afterwards can only come from the
    // activation message and the frames that follow.
    mover->Deactivate();
    creature->classFlags = flags | c.set;
    // Sending the message straight to the logic agent replays the level's start without a real
    // suspension and reload.
    Logic()->Receive(Game_K::MSG_GAME_ACTIVATED, BaseObject_KHdl(), kNoMsgParam);
    for (int f = 0; f < 2; ++f) _CoreMainLoop();
    EXPECT_EQ(mover->IsActive(), c.runs);
  }
  // The creature gets its own flags back without the two tested bits, and its mover runs again,
  // since the last case leaves it stopped.
  creature->classFlags = flags;
  mover->Activate();
}

TEST_F(LevelFlowForCore_GTest, ALoadedSavePutsThePlayerOnTheGroundUnderWhereItWasUnlessAMissionRuns) {
  ASSERT_TRUE(Playing());
  Player_G* player = Player();
  Node_K* node = player->GetNode().GetPtr();
  const Vec3f start = node->GetWorldTranslation();
  // Q: away from the start, a metre above the floor.
  const Vec3f q = start + Vec3f(3.0f, 1.0f, 2.0f);
  World_K* world = gData.GameMgr->GetGame(0)->GetWorldPtr();
  ColLineResult_K floor;
  // The floor is looked up along 4 m straight down from Q, before anything is moved. Its height is
  // the expected landing height later on.
  ASSERT_TRUE(world->GetCollisionLines(Segment_K(q, VEC3F_DOWN, 4.0f), floor, 0x00001FE300000004ull, 0));

  struct Case {
    const char* what;
    bool mission;
  } cases[] = {{"no mission", false}, {"a mission runs", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous pass went through the menu and launched the level again, so the player and its
    // node are fetched anew and not reused.
    player = Player();
    node = player->GetNode().GetPtr();
    // The player stands at Q when the save is made in both cases, so the mission is the one thing
    // that differs between them.
    node->SetFromWorldTrans(q);
    node->Update();
    ASSERT_EQ(Cards()->SaveGame(0, 0), 0);
    EXPECT_FLOAT_EQ(Sm()->GetCTFGameMgr().GetSavedPlayerPos()[0], q.x);
    ASSERT_EQ(Cards()->LoadGame(0), 0);
    // LoadGame returning 0 does not mean the data is in yet; frames must run until the manager
    // reports the load finished.
    ASSERT_TRUE(Until([] { return Cards()->IsLoadFinished(); }, 30));
    // The load leaves this request pending. It is honoured or dropped when the level is next
    // launched, not here.
    EXPECT_EQ(Level()->needToPlacePlayer, 1);
    if (c.mission) {
      MissionDef_G* collect = Sm()->GetMission("DEMO", "MISSION_COLLECT2");
      ASSERT_NE(collect, nullptr);
      // The mission starts after the load and before the return to the menu, so it is already
      // running when the level is launched again.
      Missions()->StartMission(collect, false);
    }

    // "Continue": from the front end, the saved level again.
    Level()->BackToMenu();
    MenuLogicAgent_G* front = nullptr;
    // The front end counts as reached when a single game is left, its logic agent is a
    // MenuLogicAgent_G, and no command is pending. The lambda stores the agent in front for the
    // launch below.
    ASSERT_TRUE(Until([&] {
      front = gData.GameMgr->GetGameCount() == 1 ? dynamic_cast<MenuLogicAgent_G*>(Sm()->GetLogicAgent(
                                                       Game_KHdl(gData.GameMgr->GetGame(0)->GetHandle())))
                                                 : nullptr;
      return front && front->IsGameActive() && gData.Cons->NbPushedCommand() == 0;
    }));
    if (c.mission) {
      ASSERT_NE(Missions()->GetCurrentMission(), nullptr) << "the mission runs on";
    }
    front->LaunchGame(1, false);
    EXPECT_EQ(Level()->fadeWhenPlayerRegisters, 1);
    ASSERT_TRUE(Until([] { return Logic() && Logic()->IsGameActive() && Player(); }));
    // The request is used up in both cases, even though a running mission keeps the saved position
    // from being applied. A later launch therefore does not find it still set.
    EXPECT_EQ(Level()->needToPlacePlayer, 0);
    EXPECT_EQ(Level()->fadeWhenPlayerRegisters, 0) << "the registration's fade ran";
    const Vec3f at = Player()->GetNode().GetPtr()->GetWorldTranslation();
    if (c.mission) {
      // With a mission running the player is at the level's own start, 3 m in x and 2 m in z away
      // from Q, so the two outcomes cannot be confused.
      EXPECT_NEAR(at.x, start.x, 1e-3f);
      EXPECT_NEAR(at.z, start.z, 1e-3f);
    } else {
      EXPECT_NEAR(at.x, q.x, 1e-3f);
      EXPECT_NEAR(at.z, q.z, 1e-3f);
      // Q lies above the floor, so comparing with the floor's height and not q.y shows that the
      // player was dropped to the ground.
      EXPECT_NEAR(at.y, floor.point.y, 1e-3f) << "on the ground under Q";
    }
    // The relaunched level must be past its cut-scene and held lines before the next case moves
    // the player and saves.
    ASSERT_TRUE(Playing());
  }
}

}  // namespace levelflowforcoretest
