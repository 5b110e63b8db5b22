#pragma once
// The game layer started with the shared head-up display, the level
// catalogue of two levels (MENU02, then W) and one character; games are made
// of worlds in memory. What the level flow asks of the folders above the core is told as
// a call log; the console's pushed lines are read back in running order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/scene/WorldManager_K.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelFlowServices_G.h"
#include "game/core/LogicAgent_G.h"
#include "tests/support/GameLayerFixture.h"

// Logs the calls the level flow makes upward; the answers are the test's.
struct RecordingLevelFlow : LevelFlowServices_G {
  bool IsPlayingRtc() const override { return playingRtc; }
  bool IsCheatOn(CHEAT_ID) const override { return cheat; }
  void PlayerActivateGame(Agent_K*) override { log.push_back("PlayerActivateGame"); }
  void SetPlayerInputDeadTime(Agent_K*, long n) override { log.push_back("InputDeadTime " + std::to_string(n)); }
  void ShowPlayerInterface(Agent_K*, bool show) override { log.push_back(show ? "ShowInterface" : "HideInterface"); }
  bool IsPlayerInputIgnored(Agent_K*) const override { return inputIgnored; }
  void SetBasicInputs() override { log.push_back("SetBasicInputs"); }
  void FlushEnemies() override { log.push_back("FlushEnemies"); }
  void StartGameActivation() override { log.push_back("StartGameActivation"); }
  void MissionGameActivated() override { log.push_back("MissionGameActivated"); }
  void EndGameActivation() override { log.push_back("EndGameActivation"); }
  void MenuActivated() override { log.push_back("MenuActivated"); }
  void MissionGameReseted() override { log.push_back("MissionGameReseted"); }
  bool IsMissionRunning() const override { return missionRunning; }
  bool IsMissionBlocking() const override { return missionBlocking; }
  void InitAllVolumes() override { log.push_back("InitAllVolumes"); }
  void SetLevelObjectsFromSave() override { log.push_back("SetLevelObjectsFromSave"); }
  void RestoreCreatures() override { log.push_back("RestoreCreatures"); }
  void LightsGameActivated(Game_K*) override { log.push_back("LightsGameActivated"); }
  void PlayLevelRtc(const char* rtc, const char* level, const char* father) override {
    log.push_back(std::string("PlayLevelRtc ") + rtc + " " + level + " " + (father ? father : "-"));
  }

  std::vector<std::string> log;
  bool playingRtc = false, cheat = false, inputIgnored = false, missionRunning = false, missionBlocking = false;
};

class LevelFlowFixture : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    consoleBoot = 1;
    mainMenuActivation = MENU_NONE;
    LevelFlowServices_G::Install(&flow);
    // The ghost chef's system object, and a plain agent class for it.
    cm().RegisterClass("DravenuAgent", "Agent_K", Agent_K::NewObject);
    const Node_KHdl chef(cm().NewObject(Name_K("Node_K"), Name_K("F_DRAVENU_RTC")));
    const Object_KHdl shape(cm().NewObject(Name_K("RotShape_K"), Name_K("F_DRAVENU_RTC_OBJ")));
    chef.GetPtr()->SetObject(shape.GetPtr());
    const GameObj_KHdl lib(cm().NewObject(Name_K("GameObj_K"), Name_K("DB:>FLOWLIB.TGAMEOBJ")));
    lib.GetPtr()->GetNodes().Add(chef);
    gData.SystemDatas->AddExtGameObj(lib);
    ASSERT_TRUE(Line("AddLevel MENU02 MENU02 0 -1"));
    ASSERT_TRUE(Line("AddLevel W W 1 12"));
    ASSERT_TRUE(Line("AddCharacter PLAYER01"));
    ASSERT_TRUE(Line("CreatGlobalInGameDatas"));
    Drain();
  }
  void TearDown() override {
    LevelFlowServices_G::Install(nullptr);
    consoleBoot = 1;
    mainMenuActivation = MENU_NONE;
    StartedGameLayerFixture::TearDown();
  }

  static ClassManager_K& cm() { return *gData.ClassMgr; }
  static GameManager_K& gm() { return *gData.GameMgr; }
  static bool Line(const std::string& text) { return gData.Cons->InterpCommand(text.c_str()); }

  // A world of that name with a root node, and its one-player game.
  static Game_K* MakeGame(const char* name) {
    const World_KHdl w(cm().NewObject(Name_K("World_K"), Name_K(name)));
    const Node_KHdl root(cm().NewObject(Name_K("Node_K"), Name_K((std::string(name) + "_ROOT").c_str())));
    w.GetPtr()->SetRoot(root);
    gData.WorldMgr->AddWorld(w);
    root.GetPtr()->Update();
    if (!gm().AddGame(w, name, 1, false, Name_K("CameraAgent_K"))) return nullptr;
    return gm().GetGame(gm().GetGameIdByWorld(w));
  }
  static long IdOf(const Game_K* g) { return gm().GetGameId(Game_KHdl(g->GetHandle())); }

  // The lines waiting in the console, in running order; the queue is emptied.
  static std::vector<std::string> Drain() {
    std::vector<std::string> lines;
    char line[CommandQueue_K::kLineSize];
    while (gData.Cons->PopCommand(line)) lines.push_back(line);
    return lines;
  }
  // A script-manager frame: timed messages age, woken agents run.
  static void Frame(float dt = 1.0f / 60.0f) { gData.ScriptMgr->Update(dt); }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    out.swap(flow.log);
    return out;
  }

  HudLink_G& hud() { return *Sm()->GetHud(); }
  LevelAgent_G& level() { return *dynamic_cast<LevelAgent_G*>(Sm()->GetLevelAgent().GetPtr()); }
  unsigned long Mute() const { return gData.SoundMgr ? gData.SoundMgr->GetMuteState() : ~0ul; }

  RecordingLevelFlow flow;
  Game_K* game = nullptr;
};
