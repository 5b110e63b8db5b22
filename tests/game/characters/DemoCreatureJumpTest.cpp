// The demo's hero jumps in-process, from the pad: PLAYER01, a Hero_G with a
// bone manipulator holding its pelvis and neck, waits after the cut-scene;
// Remote 0 then plays the jump's part of the disc's scripted input (DEMO.INP,
// on the demo's 50 Hz console): A for the jump, and A again on the way down
// for the double jump; it lands in the wait with its landing message. The
// jump's apex is the planned height of the player's tunables; a "ScreenShot"
// mid-jump shows it off the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <typeinfo>

#include "engine/program/ConsoleInterp_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/Node_K.h"
#include "game/characters/Hero_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/menus/GameLayer_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreaturesBoneManip.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/DemoLoad.h"
#include "tests/support/DemoRemote.h"
#include "tests/support/FakeInput.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoTexts.h"

namespace democreaturejumptest {

namespace {

LevelAgent_G* Level() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  return sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
}
bool Loaded() { return DemoSaveLoaded(); }
bool Frozen() { return !Level() || Level()->PlayerInteractionsFreezed(); }

// The demo on the GL device with the game layer, whose classes make the hero.
class DemoCreatureJump : public GlDemoFixture {
 protected:
  void SetUp() override {
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
    GlDemoFixture::SetUp();
    // The program's own flags: the 50 Hz console the script's frames count.
    gData.PlatformFlags = 0;
    GetGameLayer().GetFlagsFromGame();
  }
  void TearDown() override {
    GlDemoFixture::TearDown();
    SetGameLayer(saved_);
  }

  FakeRemotes remotes;

 private:
  GameLayer_K saved_;
};

}  // namespace

TEST_F(DemoCreatureJump, TheHeroJumpsToItsPlannedHeightDoubleJumpsAndLandsInTheWait) {
  StartOnGl("jump", true, true);
  // Steps of 1/50 s.
  gData.FixedFrames = 1.0f;
  RunUntilShown();
  for (int f = 0; f < 300 && !Loaded(); ++f) _CoreMainLoop();
  EndDemoCutScene();
  for (int f = 0; f < 120 && Frozen(); ++f) _CoreMainLoop();
  ASSERT_FALSE(Frozen()) << "the level lets the player act";
  Game_K* game = gData.GameMgr->GetGame(0);
  Agent_K* agent = game->GetPlayer(0).GetPtr();
  ASSERT_NE(agent, nullptr);
  auto* hero = dynamic_cast<Hero_G*>(agent);
  if (!hero) std::printf("PLAYER01 is a %s\n", typeid(*agent).name());
  ASSERT_NE(hero, nullptr) << "PLAYER01 is the hero" << errors << said;
  auto* m = dynamic_cast<CreaturesMove_G*>(hero->GetObjectMove().GetPtr());
  ASSERT_NE(m, nullptr);
  auto* manip = dynamic_cast<CreaturesBoneManip*>(hero->BoneManip.GetPtr());
  ASSERT_NE(manip, nullptr);
  EXPECT_NE(manip->GetBoneInfo(94), nullptr) << "the pelvis tilt";
  EXPECT_NE(manip->GetBoneInfo(82), nullptr) << "the neck";
  EXPECT_GT(m->GetSkelBoneCount(), 95);
  // The start-up script's lines the cut-scene held run now; the last, the
  // save menu, closes at once and leaves the pad dead for a few frames.
  auto scriptRuns = [] { return gData.Cons->GetInterp() && gData.Cons->GetInterp()->NbFiles() > 0; };
  for (int f = 0; f < 120 && (m->currentState != WAIT || scriptRuns() || hero->InputLockFrames > 0); ++f)
    _CoreMainLoop();
  ASSERT_FALSE(scriptRuns());
  ASSERT_EQ(m->currentState, WAIT);
  ASSERT_EQ(hero->InputLockFrames, 0);
  Node_K* node = hero->GetNode().GetPtr();
  const float ground = node->GetWorldTranslation().y;

  // The script from just before the jump's press to its end.
  std::string trace;
  float apex = ground, firstApex = ground;
  bool shot = false;
  int landings = 0;
  for (long f = DemoInput::kJump - 10; f < DemoInput::kFrames; ++f) {
    PlayDemoInput(remotes, f);
    _CoreMainLoop();
    const char* name = g_StateInfos[m->currentState].name;
    if (trace.size() < std::string(name).size() || trace.substr(trace.size() - std::string(name).size()) != name)
      trace += (trace.empty() ? "" : " ") + std::string(name);
    const float y = node->GetWorldTranslation().y;
    apex = std::max(apex, y);
    if (m->currentState == JUMP) firstApex = std::max(firstApex, y);
    for (const ABC_Message* msg = hero->GetIncomingMessages(); msg; msg = msg->next)
      if (msg->id == 235) ++landings;
    if (!shot && m->currentState == JUMP && y > ground + 0.8f) {
      const std::string path = Shot();
      EXPECT_FALSE(ReadFile(path).empty()) << path;
      // ImageMagick's view of it: a whole frame.
      EXPECT_EQ(Capture("identify -format '%w %h' " + path), "640 480");
      std::printf("mid-jump shot: %s\n", path.c_str());
      shot = true;
    }
  }
  std::printf("PLAYER01: %s; apex %.3f over the ground (planned %.3f), %d landing message(s)\n", trace.c_str(),
              firstApex - ground, DemoTexts::kJumpValues[0], landings);
  EXPECT_EQ(trace, "WAIT JUMP DOUBLEJUMP WAIT");
  // The frame steps fall short of the plan's height by at most half a step
  // of the rise: its start speed 4 H / T, T = L / v.
  const float H = DemoTexts::kJumpValues[0], T = DemoTexts::kJumpValues[1] / (DemoTexts::kJumpValues[2] * DemoTexts::kPlayerSpeed);
  const float halfStep = 0.5f * (4.0f * H / T) * 0.02f;
  EXPECT_LE(firstApex - ground, H + 0.01f) << "the planned height";
  EXPECT_GE(firstApex - ground, H - halfStep - 0.01f) << "the planned height";
  EXPECT_GT(apex, firstApex) << "the double jump rises again";
  EXPECT_TRUE(shot);
  EXPECT_GE(landings, 1) << "message 235";
  EXPECT_NEAR(node->GetWorldTranslation().y, ground, 0.05f) << "back on the ground";
}

}  // namespace democreaturejumptest
