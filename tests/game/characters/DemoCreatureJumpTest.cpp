// The demo's hero jumps in-process: PLAYER01, a Hero_G with a bone
// manipulator holding its pelvis and neck, is sent into the jump from where it
// waits, double-jumps once it comes down, and lands in the wait with its
// landing message. The jump's apex is the planned height of the player's
// tunables; a "ScreenShot" mid-jump shows it off the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <typeinfo>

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
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoTexts.h"

namespace democreaturejumptest {

namespace {

bool Loaded() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  auto* level = sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
  return level && level->restorePlayerPos;
}

// The demo on the GL device with the game layer, whose classes make the hero.
class DemoCreatureJump : public GlDemoFixture {
 protected:
  void SetUp() override {
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
    GlDemoFixture::SetUp();
  }
  void TearDown() override {
    GlDemoFixture::TearDown();
    SetGameLayer(saved_);
  }

 private:
  GameLayer_K saved_;
};

}  // namespace

TEST_F(DemoCreatureJump, TheHeroJumpsToItsPlannedHeightDoubleJumpsAndLandsInTheWait) {
  StartOnGl("jump", true, true);
  // Steps of 1/60 s: the apex of the frame steps is the plan's within half a
  // step of its rise.
  gData.FixedFrames = 1.0f;
  RunUntilShown();
  for (int f = 0; f < 300 && !Loaded(); ++f) _CoreMainLoop();
  EndDemoCutScene();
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
  for (int f = 0; f < 120 && m->currentState != WAIT; ++f) _CoreMainLoop();
  ASSERT_EQ(m->currentState, WAIT);
  Node_K* node = hero->GetNode().GetPtr();
  const float ground = node->GetWorldTranslation().y;

  // The pad does not reach the player yet: the jump is entered as the wait
  // enters it on a press.
  m->SetCurrentState(JUMP);
  std::string trace;
  float apex = ground, firstApex = ground;
  bool doubled = false, shot = false;
  int landings = 0;
  for (int f = 0; f < 400; ++f) {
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
      Capture("cp " + path + " /tmp/jump89_midjump.tga");
      shot = true;
    }
    // The second press comes once the jump comes down, high enough.
    if (!doubled && m->currentState == JUMP && m->jumpDescending && y > ground + 0.5f) {
      m->SetCurrentState(DOUBLEJUMP);
      doubled = true;
    }
    if (doubled && m->currentState == WAIT) break;
  }
  std::printf("PLAYER01: %s; apex %.3f over the ground (planned %.3f), %d landing message(s)\n", trace.c_str(),
              firstApex - ground, DemoTexts::kJumpValues[0], landings);
  EXPECT_EQ(trace, "JUMP DOUBLEJUMP WAIT");
  EXPECT_NEAR(firstApex - ground, DemoTexts::kJumpValues[0], 0.08f) << "the planned height";
  EXPECT_GT(apex, firstApex) << "the double jump rises again";
  EXPECT_TRUE(shot);
  EXPECT_GE(landings, 1) << "message 235";
  EXPECT_NEAR(node->GetWorldTranslation().y, ground, 0.05f) << "back on the ground";
}

}  // namespace democreaturejumptest
