// The head-up display's fader and strips, told frame by frame: levels, the
// one-frame hold at a start, the notification's timing, the blocked fader.
#include "game/hud/BaseInGameDatas_G.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "tests/support/GameLayerFixture.h"

namespace baseingamedatas_gtest {

namespace {

class BaseInGameDatas_GTest : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    hudHdl = gData.ClassMgr->NewObject("GlobalInGameDatas_G");
    hud = dynamic_cast<BaseInGameDatas_G*>(ResolveHandle_K(hudHdl));
    ASSERT_NE(hud, nullptr);
    agent = Agent_KHdl(Sm()->NewAgent("Agent_K"));
    ASSERT_NE(agent.GetPtr(), nullptr);
  }
  // The messages the agent has been sent, timed ones once they are due.
  std::vector<int> Inbox() const {
    std::vector<int> ids;
    for (const ABC_Message* m = agent.GetPtr()->GetIncomingMessages(); m; m = m->next) ids.push_back(m->id);
    return ids;
  }
  // One frame: the script manager delivers what is due, the display moves.
  void Frame(float dt) {
    gData.ScriptMgr->Update(dt);
    hud->Update(dt);
  }

  BaseObject_KHdl hudHdl;
  BaseInGameDatas_G* hud = nullptr;
  Agent_KHdl agent;
};

TEST_F(BaseInGameDatas_GTest, TheSharedDisplayStartsBlackAndAFadeInHoldsItsFirstTenth) {
  EXPECT_EQ(hud->GetFadeState(), HudLink_G::FADE_TO_BLACK);
  EXPECT_EQ(hud->GetFadeLevel(), 1.0f);
  Frame(0.1f);
  Frame(0.1f);
  EXPECT_EQ(hud->GetFadeState(), HudLink_G::FADE_BLACK);

  hud->StartFadeFromBlack(1.0f, agent, 42, 7, false, false, false);
  Frame(0.05f);  // the start level is shown for one frame
  EXPECT_EQ(hud->GetFadeLevel(), 1.0f);
  Frame(0.05f);
  EXPECT_EQ(hud->GetFadeLevel(), 1.0f);
  Frame(0.5f);
  EXPECT_NEAR(hud->GetFadeLevel(), 1.0f - 0.45f / 0.9f, 1e-5f);
  EXPECT_TRUE(Inbox().empty());
  Frame(0.5f);
  EXPECT_EQ(hud->GetFadeState(), HudLink_G::FADE_NONE);
  EXPECT_EQ(hud->GetFadeLevel(), 0.0f);
  EXPECT_EQ(Inbox(), std::vector<int>{42});
  EXPECT_EQ(agent.GetPtr()->GetIncomingMessages()->param, 7.0f);
}

TEST_F(BaseInGameDatas_GTest, AFadeToBlackSchedulesItsMessageForItsEndAndAFadeFromHalfWayKeepsItsLevel) {
  hud->DisableFade(false);
  // Duration 0 from a clear screen: black at once, the message due at once.
  hud->StartFadeToBlack(0.0f, agent, 120, 2, false, false, false);
  EXPECT_EQ(hud->GetFadeLevel(), 1.0f);
  const ABC_Message* due = gData.ScriptMgr->GetTimedMessages();
  ASSERT_NE(due, nullptr);
  EXPECT_EQ(due->id, 120);
  EXPECT_EQ(due->time, 0.0f);
  EXPECT_EQ(due->param, 2.0f);
  EXPECT_EQ(due->next, nullptr);
  // Already scheduled: a black screen now sends nothing more.
  hud->SetBlackScreen();
  EXPECT_TRUE(Inbox().empty());
  EXPECT_EQ(gData.ScriptMgr->GetTimedMessages(), due);

  // From a level of 0.4 a fade from black goes on from 0.6 of its time.
  hud->DisableFade(false);
  hud->StartFadeToBlack(1.0f, Agent_KHdl(), 0, 0, false, false, false);
  Frame(0.0f);
  Frame(0.36f);
  ASSERT_NEAR(hud->GetFadeLevel(), 0.4f, 1e-5f);
  hud->StartFadeFromBlack(1.0f, Agent_KHdl(), 0, 0, false, false, false);
  Frame(0.1f);
  EXPECT_NEAR(hud->GetFadeLevel(), 1.0f - (0.7f - 0.1f) / 0.9f, 1e-5f);
}

TEST_F(BaseInGameDatas_GTest, ABlockedFaderHoldsTheFadeAndAHeldPreDelayWaitsForTheNextFade) {
  hud->DisableFade(false);
  hud->StartFadeToBlack(1.0f, Agent_KHdl(), 0, 0, false, false, false);
  Frame(0.0f);
  Frame(0.45f);
  const float held = hud->GetFadeLevel();
  hud->SetBlockFader(true);
  for (int i = 0; i < 5; ++i) Frame(1.0f);
  EXPECT_EQ(hud->GetFadeLevel(), held);
  hud->SetBlockFader(false);
  Frame(0.45f);
  EXPECT_EQ(hud->GetFadeLevel(), 1.0f);

  // The level flow holds the screen before a level loads; the next fade
  // starts at once.
  hud->SetFadePreDelay(HudLink_G::kHeldPreDelay);
  hud->StartFadeFromBlack(0.3f, Agent_KHdl(), 0, 0, true, false, false);
  EXPECT_EQ(hud->GetFadePreDelay(), 0.0f);
  hud->SetFadePreDelay(HudLink_G::kHeldPreDelay);
  for (int i = 0; i < 5; ++i) Frame(1.0f);
  EXPECT_EQ(hud->GetFadeState(), HudLink_G::FADE_FROM_BLACK);
}

TEST_F(BaseInGameDatas_GTest, StripsGrowInAndOutAndTellTheirAgentUnlessInstant) {
  hud->StartStripOn(0.3f, 0.175f, agent.GetPtr(), 9, 1);
  Frame(0.1f);
  EXPECT_EQ(hud->GetStripHeight(), 0.0f);
  Frame(0.15f);
  EXPECT_NEAR(hud->GetStripHeight(), 0.175f * 0.5f, 1e-5f);
  Frame(0.2f);
  EXPECT_EQ(hud->GetStripState(), HudLink_G::STRIP_SHOWN);
  EXPECT_EQ(Inbox(), std::vector<int>{9});
  agent.GetPtr()->FlushAllMessages(true);
  // Shown: a second start does nothing.
  hud->StartStripOn(0.0f, 0.5f, agent.GetPtr(), 10, 0);
  EXPECT_EQ(hud->GetStripHeight(), 0.175f);
  hud->StartStripOff(0.0f, 0.175f, agent.GetPtr(), 11, 0);
  EXPECT_EQ(hud->GetStripState(), HudLink_G::STRIP_NONE);
  Frame(0.1f);
  EXPECT_TRUE(Inbox().empty());
  // An agent gone before the strips end is told nothing.
  hud->StartStripOn(0.1f, 0.175f, agent.GetPtr(), 12, 0);
  gData.ClassMgr->DeleteHandle(agent);
  Frame(0.0f);
  Frame(0.2f);
  EXPECT_EQ(hud->GetStripState(), HudLink_G::STRIP_SHOWN);
}

}  // namespace

}  // namespace baseingamedatas_gtest
