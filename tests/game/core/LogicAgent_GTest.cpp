// The logic agents told as call logs and pushed lines: the level start
// sequence of message 94 and what 95, 96, 122 and 174 undo, the pause and its
// end, and the front end's menu start and game launch.
#include "game/core/LogicAgent_G.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Exception_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/render/Renderer_K.h"
#include "game/core/GameLogicAgent_G.h"
#include "game/core/MenuLogicAgent_G.h"
#include "game/menus/MenuManager_G.h"
#include "tests/support/LevelFlowFixture.h"

namespace logicagent_gtest {

namespace {

using Lines = std::vector<std::string>;

// Shared ground for the tests of the logic agents: a HERO node for the lines that add a player,
// and helpers that attach an agent to a game, hand it a message and reach its menu.
class LogicAgent_GTest : public LevelFlowFixture {
 protected:
  void SetUp() override {
    LevelFlowFixture::SetUp();
    // The AddGamePlayer lines name HERO, so a node of that name is put into a library game object
    // and registered with the system data before a test body runs.
    const Node_KHdl hero(cm().NewObject(Name_K("Node_K"), Name_K("HERO")));
    const GameObj_KHdl lib(cm().NewObject(Name_K("GameObj_K"), Name_K("DB:>HEROLIB.TGAMEOBJ")));
    lib.GetPtr()->GetNodes().Add(hero);
    gData.SystemDatas->AddExtGameObj(lib);
  }
  // The logic agent of class cls for the game of world w.
  template <class T>
  T* Logic(const char* w, const char* cls) {
    // EXPECT and not ASSERT, since a function that returns a value cannot use the fatal form. A
    // refused line is recorded as a failure and the lookup still runs.
    EXPECT_TRUE(Line(std::string("SetGameLogicAgent ") + w + " " + cls));
    Game_K* g = gm().GetGame(gm().GetGameIdByWorld(World_KHdl(cm().GetObjectByName(Name_K(w), Name_K("WORLD_K")))));
    // Null when the world has no game, when the game has no agent, and also when its agent is of
    // another class than T, so callers check the result before using it.
    return g ? dynamic_cast<T*>(Sm()->GetLogicAgent(Game_KHdl(g->GetHandle()))) : nullptr;
  }
  static void Tell(ABC_Agent* agent, int msg, float param = kNoMsgParam) {
    // Handed over directly with a null sender, then one frame is run so that the work the message
    // sets off is done before a test looks at the logs.
    agent->Receive(msg, BaseObject_KHdl(), param);
    Frame();
  }
  MenuManager_G* Menu(LogicAgent_G* logic) { return dynamic_cast<MenuManager_G*>(logic->GetMenuManager()); }
};

TEST_F(LogicAgent_GTest, TheLevelStartSequenceRunsInOrderAndAgainWithoutActivatingThePlayersTwice) {
  game = MakeGame("W");
  ASSERT_TRUE(Line("AddGamePlayer W 1 HERO"));
  auto* logic = Logic<GameLogicAgent_G>("W", "GameLogicAgent_G");
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(Sm()->GetGameLogicAgent(), logic);
  EXPECT_EQ(logic->agentFlags & LogicAgent_G::kGameLogicFlag, LogicAgent_G::kGameLogicFlag);
  EXPECT_EQ(consoleBoot, 0);
  // Attaching the agent already logs this call. Taking it here leaves the log empty, so the list
  // compared after the activation holds the start sequence alone.
  EXPECT_EQ(TakeLog(), Lines{"SetBasicInputs"});
  // Counted before the activation, so that the ghost chef shows as exactly one agent more and its
  // deletion as a return to this number.
  const long agentsBefore = game->GetAgentCount();

  ASSERT_TRUE(gm().ActivateGame(IdOf(game), 1));
  Frame();
  // The order matters as much as the names, because the vectors are compared element by element.
  // PlayerActivateGame stands at index 4, which the second run below relies on.
  const Lines start = {"StartGameActivation", "InitAllVolumes",   "LightsGameActivated", "MissionGameActivated",
                       "PlayerActivateGame",  "RestoreCreatures", "EndGameActivation"};
  EXPECT_EQ(TakeLog(), start);
  EXPECT_EQ(Drain(), (Lines{"STF 1.0", "UnMuteSounds"}));
  EXPECT_TRUE(logic->IsGameActive());
  EXPECT_FALSE(logic->IsFirstActivationPending());
  EXPECT_STREQ(level().nextCharacter, "PLAYER01");
  const Agent_KHdl chef = logic->GetDravenuAgent();
  ASSERT_NE(chef.GetPtr(), nullptr);
  EXPECT_EQ(game->GetAgentCount(), agentsBefore + 1);

  // A second 94 without a 95 between: the whole sequence again, the players
  // left alone, and the ghost chef kept rather than made twice.
  flow.cheat = true;
  Tell(logic, Game_K::MSG_GAME_ACTIVATED);
  Lines again = start;
  // Takes PlayerActivateGame out of the expected calls: 7 become 6, with the order of the others
  // unchanged. A call added ahead of it in the list above would shift this index.
  again.erase(again.begin() + 4);
  EXPECT_EQ(TakeLog(), again);
  // With the cheat flag set, the queued line is stf 1.5 in place of STF 1.0. The comparison is
  // case-sensitive, so the lower case is part of what is expected.
  EXPECT_EQ(Drain(), (Lines{"stf 1.5", "UnMuteSounds"}));
  // The equal handle shows that the chef was not deleted and made anew, and the unchanged count
  // that no second one stands beside it.
  EXPECT_EQ(logic->GetDravenuAgent(), chef);
  EXPECT_EQ(game->GetAgentCount(), agentsBefore + 1);

  // 96 restores the level objects at any time; 95 deletes the ghost chef.
  Tell(logic, Game_K::MSG_GAME_RESET);
  EXPECT_EQ(TakeLog(), (Lines{"SetLevelObjectsFromSave", "MissionGameReseted"}));
  Tell(logic, Game_K::MSG_GAME_DEACTIVATED);
  EXPECT_FALSE(logic->IsGameActive());
  EXPECT_TRUE(logic->GetDravenuAgent().IsNull());
  EXPECT_EQ(game->GetAgentCount(), agentsBefore);
}

TEST_F(LogicAgent_GTest, PauseMutesByMenuTypeOpensTheMenuOnViewportSixAndItsEndGivesThePadBackLate) {
  game = MakeGame("W");
  ASSERT_TRUE(Line("AddGamePlayer W 1 HERO"));
  auto* logic = Logic<GameLogicAgent_G>("W", "GameLogicAgent_G");
  ASSERT_NE(logic, nullptr);
  TakeLog();
  struct Case {
    MENU_TYPE type;
    unsigned long mute;
  };
  // One agent goes through all five menu types in turn, so each pass must bring the mute value
  // back to 0 and the active menu back to MENU_NONE, or the next would start from a leftover.
  // Pause, objectives and splash give 11, mission success and save give 3.
  for (const Case& c : {Case{MENU_PAUSE, 11}, Case{MENU_OBJECTIVES, 11}, Case{MENU_SPLASH, 11},
                        Case{MENU_MISSION_SUCCESS, 3}, Case{MENU_SAVE, 3}}) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(logic->PauseGame(0, c.type, nullptr), 1);
    EXPECT_EQ(Mute(), c.mute);
    EXPECT_TRUE(Sm()->paused);
    EXPECT_FALSE(BaseInGameDatas_G::InterfaceWindowDraw);
    EXPECT_EQ(Menu(logic)->GetActiveMenu(), c.type);
    EXPECT_EQ(Menu(logic)->GetMenuViewport(), 6);
    EXPECT_EQ(TakeLog(), Lines{"HideInterface"});

    // Cleared by hand, so that finding it true afterwards shows that StopPauseGame made the
    // request in this pass.
    gData.UnpauseAppRequested = false;
    EXPECT_EQ(logic->StopPauseGame(), 1);
    EXPECT_EQ(Mute(), 0u);
    EXPECT_TRUE(gData.UnpauseAppRequested);
    EXPECT_TRUE(BaseInGameDatas_G::InterfaceWindowDraw);
    EXPECT_EQ(Menu(logic)->GetActiveMenu(), MENU_NONE);
    EXPECT_EQ(TakeLog(), (Lines{"InputDeadTime 5", "ShowInterface"}));
    // StopPauseGame is checked only for its request, and no frame runs in this loop. The test
    // therefore clears the flag itself, and the next pass can show PauseGame setting it.
    Sm()->paused = false;
  }
  // While a cut-scene plays the player's interface stays hidden.
  flow.playingRtc = true;
  // No pause stands any more after the last pass, yet the input dead time is still logged. Only
  // ShowInterface drops out of the calls.
  logic->StopPauseGame();
  EXPECT_EQ(TakeLog(), Lines{"InputDeadTime 5"});
}

TEST_F(LogicAgent_GTest, LeavingForTheMenuUnpausesTellsTheLevelAgentOnceAndReleasingTheFaderRunsOnce) {
  game = MakeGame("W");
  auto* logic = Logic<GameLogicAgent_G>("W", "GameLogicAgent_G");
  ASSERT_NE(logic, nullptr);
  logic->PauseGame(0, MENU_PAUSE, nullptr);
  TakeLog();
  logic->StopPauseGameBhv(BS_ACTIVATE, nullptr);
  Tell(logic, LogicAgent_G::MSG_TO_MENU);
  EXPECT_EQ(Mute(), 0u);
  Frame();
  // InputDeadTime and ShowInterface, which StopPauseGame logs, are absent: the way to the menu
  // lifts the mute without giving the player the pad or the interface back.
  EXPECT_EQ(TakeLog(), Lines{"FlushEnemies"});
  // The menu level plays (its lines queued), then the fader is released.
  const Lines toMenu = Drain();
  ASSERT_FALSE(toMenu.empty());
  // Only the last line and the presence of the menu's activation are fixed, so other queued lines
  // may change freely. With UnPauseFade last, the activation is sure to come ahead of it.
  EXPECT_EQ(toMenu.back(), "UnPauseFade");
  EXPECT_NE(std::find(toMenu.begin(), toMenu.end(), "ActivateGame MENU02"), toMenu.end());
  Tell(logic, LogicAgent_G::MSG_TO_MENU);
  Frame();
  EXPECT_TRUE(Drain().empty());

  // Blocked by the script, the fader waits for 174, once.
  for (bool released : {true, false}) {
    hud().SetBlockFader(true);
    EXPECT_EQ(hud().GetFadePreDelay(), HudLink_G::kHeldPreDelay);
    // Activating the behaviour arms one release. In the first pass 174 finds it armed and unblocks
    // the fader; in the second the fader is blocked again without a new activation, and the same
    // message leaves it blocked.
    if (released) logic->BlockedFaderBhv(BS_ACTIVATE, nullptr);
    Tell(logic, LogicAgent_G::MSG_RELEASE_FADER);
    EXPECT_EQ(hud().IsFaderBlocked(), !released);
  }
}

TEST_F(LogicAgent_GTest, TheFrontEndStartsItsMenuAfterTheBootDelayAndLaunchesTheFirstLevelAfterIt) {
  game = MakeGame("MENU02");
  auto* menu = Logic<MenuLogicAgent_G>("MENU02", "MenuLogicAgent_G");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetGameType(), 2);
  // The front end's agent does not count as the game logic agent, so this stays null while only
  // the menu is loaded.
  EXPECT_EQ(Sm()->GetGameLogicAgent(), nullptr);
  ASSERT_TRUE(gm().ActivateGame(IdOf(game), 1));
  // The delay is bracketed, not measured: after 1.0 + 0.4 = 1.4 s the menu has not started, and
  // after 0.2 s more and one plain frame it has. The boot state reads 1 during the wait and 0 once
  // the menu is up.
  Frame(1.0f);
  Frame(0.4f);
  EXPECT_FALSE(menu->IsGameActive());
  EXPECT_EQ(consoleBoot, 1);
  Frame(0.2f);
  Frame();
  EXPECT_TRUE(menu->IsGameActive());
  EXPECT_EQ(consoleBoot, 0);
  EXPECT_EQ(mainMenuActivation, MENU_MAIN);
  EXPECT_EQ(TakeLog(), (Lines{"LightsGameActivated", "MenuActivated"}));
  EXPECT_EQ(Menu(menu)->GetMenuViewport(), 0);
  // Started once: a later 115 opens nothing again.
  Tell(menu, LogicAgent_G::MSG_START_MENU);
  Frame();
  EXPECT_TRUE(TakeLog().empty());

  // Only the front end loaded: the game count names the level after it.
  menu->LaunchGame(-1, true);
  EXPECT_EQ(Menu(menu)->GetActiveMenu(), MENU_NONE);
  EXPECT_EQ(hud().GetFadeState(), HudLink_G::FADE_TO_BLACK);
  Frame();
  EXPECT_EQ(Drain(), Lines{"PlayLevel W"});
  EXPECT_EQ(hud().GetFadePreDelay(), HudLink_G::kHeldPreDelay);
  EXPECT_TRUE(level().fadeAfterActivation == 0);

  // With a playable game loaded, the level it plays (not its index among
  // the games); a level asked for sets the fades.
  ASSERT_TRUE(Line("AddLevel L2 WL2 0 -1"));
  // L2 is declared first so that L3's place among the levels differs from its place among the
  // games. L3 is the second game made, so picking by game index or by game count would name
  // another level than WL3.
  ASSERT_TRUE(Line("AddLevel L3 WL3 0 -1"));
  MakeGame("L3");
  ASSERT_NE(Logic<GameLogicAgent_G>("L3", "GameLogicAgent_G"), nullptr);
  menu->LaunchGame(-1, true);
  Frame();
  EXPECT_EQ(Drain(), Lines{"PlayLevel WL3"});
  menu->LaunchGame(0, false);
  Frame();
  EXPECT_EQ(Drain(), Lines{"PlayLevel MENU02"});
  EXPECT_EQ(level().fadeAfterActivation, 1);
  EXPECT_EQ(level().fadeWhenPlayerRegisters, 1);
  EXPECT_EQ(level().fadeAfterRtc, 1);
}

TEST_F(LogicAgent_GTest, TheLevelsBloomComesFromItsBloomMaterialElseTheDefault) {
  game = MakeGame("W");
  auto* logic = Logic<GameLogicAgent_G>("W", "GameLogicAgent_G");
  ASSERT_NE(logic, nullptr);
  Material_K* bloom = gData.SystemDatas->GetBloomMaterial().GetPtr();
  ASSERT_NE(bloom, nullptr);
  ASSERT_TRUE(gm().ActivateGame(IdOf(game), 1));
  Frame();
  // The default values are written into the system's shared bloom material at the game's
  // activation, so the test reads them there and not from anything the level owns.
  EXPECT_EQ(bloom->GetDiffuse().x, 0.35f);
  EXPECT_EQ(bloom->GetOpacity(), 1.0f);
  EXPECT_TRUE(gData.MainRdr->IsEffectFlag(Renderer_K::kBloom));

  // The level's own: its colour and strength; a strength of 0 switches bloom off.
  const MaterialAnim_KHdl anim(cm().NewResource(Name_K("MaterialAnim_K"), Name_K("BLOOM")));
  const Material_KHdl target(cm().NewResource(Name_K("Material_K"), Name_K("BLOOM_MAT")));
  anim.GetPtr()->SetMaterial(target);
  gData.MaterialMgr->AddMaterialAnim(anim);
  // Three different channel values, with a blue of 0.3 that cannot be mistaken for the default
  // 0.35 read above.
  target.GetPtr()->SetDiffuse(Vec3f(0.1f, 0.2f, 0.3f));
  target.GetPtr()->StoreOpacity(0.0f);
  // The level's material was added after the first activation. Sending 94 again repeats the start
  // sequence, which is where the bloom is set up.
  Tell(logic, Game_K::MSG_GAME_ACTIVATED);
  EXPECT_EQ(bloom->GetDiffuse().z, 0.3f);
  EXPECT_EQ(bloom->GetOpacity(), 0.0f);
  EXPECT_FALSE(gData.MainRdr->IsEffectFlag(Renderer_K::kBloom));
}

TEST_F(LogicAgent_GTest, ACharacterPlacedInTheLevelByHandIsReportedAtTheStart) {
  game = MakeGame("W");
  const Node_KHdl placed(cm().NewObject(Name_K("Node_K"), Name_K("PLACED")));
  const Object_KHdl lod(cm().NewObject(Name_K("Lod_K"), Name_K("PLAYER01")));
  // The report names the object, PLAYER01, and not the node that carries it, PLACED. The two names
  // differ so that the expected message can tell which one was used.
  placed.GetPtr()->SetObject(lod.GetPtr());
  game->GetWorldPtr()->GetRoot().GetPtr()->AddSon(placed, false, true);
  ASSERT_NE(Logic<GameLogicAgent_G>("W", "GameLogicAgent_G"), nullptr);
  // Emptied just before the activation, so that a count of 1 means this report and nothing logged
  // while the scene was built.
  ExceptionLog_K::Clear();
  ASSERT_TRUE(gm().ActivateGame(IdOf(game), 1));
  Frame();
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Perso posé dans la map comme d'hab -> PLAYER01");
}

TEST_F(LogicAgent_GTest, ALineNamingNoLogicAgentClassIsRefusedAndAGameKeepsOneAgent) {
  game = MakeGame("W");
  // Three ways to be refused: a class that is no logic agent, a world that does not exist, and a
  // missing class name. The null agent checked afterwards shows that none of them left anything
  // attached.
  EXPECT_FALSE(Line("SetGameLogicAgent W Agent_K"));
  EXPECT_FALSE(Line("SetGameLogicAgent NOWORLD GameLogicAgent_G"));
  EXPECT_FALSE(Line("SetGameLogicAgent W"));
  EXPECT_EQ(Sm()->GetLogicAgent(Game_KHdl(game->GetHandle())), nullptr);
  auto* logic = Logic<GameLogicAgent_G>("W", "GameLogicAgent_G");
  ASSERT_NE(logic, nullptr);
  // Removing the game's agent tells it and drops what waits for it.
  logic->SendTimed(Game_K::MSG_GAME_RESET, logic, 1.0f);
  Sm()->RemoveLogicAgent(Game_KHdl(game->GetHandle()));
  EXPECT_EQ(Sm()->GetLogicAgent(Game_KHdl(game->GetHandle())), nullptr);
  // Two seconds run past the 1 s timer. Had the reset still been delivered,
  // SetLevelObjectsFromSave and MissionGameReseted would stand in the log behind SetBasicInputs.
  Frame(2.0f);
  EXPECT_TRUE(TakeLog() == Lines{"SetBasicInputs"});
}

}  // namespace

}  // namespace logicagent_gtest
