// The demo disc's declarations: USER.TSC runs DECLARE.TSC before the level
// opens, and the script manager's catalogues hold what it declares.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "game/core/CharsData_G.h"
#include "game/core/DialogGroup_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LogicLevel_G.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"

namespace demodeclarationstest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoDeclarationsTest : public GameLayerFixture {
 protected:
  TempDisc disc;
};

TEST_F(DemoDeclarationsTest, TheStartUpScriptDeclaresTheDemosContent) {
  std::string error;
  ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
  Start();
  ScriptManager_G* sm = Sm();
  ASSERT_NE(sm, nullptr);
  gData.FixedFrames = 1.0f;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  // The front end shows first, then the level.
  const auto shown = [] {
    const Game_K* g = gData.GameMgr->GetGameCount() > 0 ? gData.GameMgr->GetGame(0) : nullptr;
    return g && g->IsActive() && g->GetPlayer(0).GetPtr();
  };
  for (int f = 0; f < 300 && !shown(); ++f) _CoreMainLoop();
  const std::string said = testing::internal::GetCapturedStdout();
  // Declared before the level opened, without a refused line.
  EXPECT_NE(said.find("ActivateGame: game DEMO shown"), std::string::npos) << said;
  EXPECT_EQ(said.find("not available"), std::string::npos) << said;
  EXPECT_EQ(said.find("refused"), std::string::npos) << said;

  ASSERT_EQ(sm->GetNbLevels(), 2);
  LevelData_G* menu = sm->GetLevelData("MENU02");
  LevelData_G* demo = sm->GetLevelData("DEMO");
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(menu->menuLevel, 1);
  EXPECT_EQ(demo->menuLevel, 0);
  EXPECT_EQ(demo->buildFlag, 1);
  EXPECT_STREQ(demo->firstRtc, "INTRO");
  EXPECT_EQ(demo->GetRTCIndex(Name_K("INTRO")), 0);
  // The cut-scene for every level went to the playable one only.
  EXPECT_EQ(menu->rtcs.GetSize(), 0);
  // INTRO, the drowning's DTH_DROW and OUTRO.
  EXPECT_EQ(demo->rtcs.GetSize(), 3);
  EXPECT_EQ(demo->musicIds.GetSize(), 1);
  ASSERT_NE(demo->GetMaterialLib(Name_K("DEMO")), nullptr);

  LevelAdvancement_G* adv = demo->GetAdvancement();
  ASSERT_EQ(adv->GetNbMissions(), 24 + 10);
  EXPECT_EQ(demo->GetMission(MISSION_DREAM, 0)->platformMask, 5);
  EXPECT_EQ(demo->GetMission(MISSION_COLLECT, 1)->platformMask, 31);
  EXPECT_EQ(demo->GetMission(MISSION_CHASE, 0)->levelIndex, 0);
  EXPECT_EQ(demo->GetMission(MISSION_GOTO, 0)->value1, 101);
  // The unlock rules ran: the level and its first collect mission are open,
  // the second and the wall jump wait for it.
  ASSERT_EQ(sm->GetUnlockEvents().GetSize(), 4);
  EXPECT_EQ(sm->GetUnlockEvents()[1].textId, 300);
  EXPECT_TRUE(demo->GetAdvancement()->levelOpened);
  EXPECT_TRUE(demo->GetMission(MISSION_COLLECT, 0)->IsOpened(false));
  EXPECT_FALSE(demo->GetMission(MISSION_COLLECT, 1)->IsOpened(false));

  ASSERT_EQ(sm->GetNbCharacters(), 1);
  EXPECT_EQ(sm->GetIdCharacter("PLAYER01"), 0);
  ASSERT_EQ(sm->GetNbLogicLevels(), 2);
  LogicLevel_G* step1 = sm->GetLogicLevel("STEP1");
  LogicLevel_G* step2 = sm->GetLogicLevel("STEP2");
  ASSERT_NE(step1, nullptr);
  ASSERT_NE(step2, nullptr);
  EXPECT_EQ(step1->GetNbMissions(), 2);
  EXPECT_EQ(step1->endMission, demo->GetMission(MISSION_HEIST, 0));
  EXPECT_EQ(step2->levels.GetSize(), 2);
  EXPECT_FALSE(step2->IsOpened());
  ASSERT_EQ(sm->GetArrayLang().GetSize(), 2);
  EXPECT_EQ(sm->GetArrayLang()[1].console, 2);
  ASSERT_EQ(sm->GetNbDialogGroups(), 1);
  auto* group = dynamic_cast<DialogGroup_G*>(ResolveHandle_K(sm->GetDialogGroup(0)));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->textIds.GetSize(), 2);
  ASSERT_EQ(sm->GetLevelMenus().GetSize(), 1);
  char line[128];
  sm->GetLevelMenus()[0].GetCommand(line, sizeof line);
  EXPECT_STREQ(line, "PlayLevel DEMO PLAYER01");

  // The declarations survive the collections.
  gData.ClassMgr->CheckHandles();
  EXPECT_EQ(sm->GetLevelData("DEMO"), demo);
  EXPECT_NE(ResolveHandle_K(demo->advancement), nullptr);
  EXPECT_NE(ResolveHandle_K(sm->GetCharacter(0)), nullptr);
}

}  // namespace

}  // namespace demodeclarationstest
