// The head-up display's fader and strips, told frame by frame: levels, the
// one-frame hold at a start, the notification's timing, the blocked fader,
// the hold while the level streams; and what it draws over its viewport.
#include "game/hud/BaseInGameDatas_G.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/WorldManager_K.h"
#include "engine/scene/World_K.h"
#include "game/core/DevCommands_G.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/RecordingRenderer.h"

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

TEST_F(BaseInGameDatas_GTest, AFadeIsHeldAtFullCoverWhileAPieceOfTheShownLevelStreamsIn) {
  const World_KHdl w(gData.ClassMgr->NewObject(Name_K("World_K"), Name_K("W")));
  const Node_KHdl root(gData.ClassMgr->NewObject(Name_K("Node_K"), Name_K("W_ROOT")));
  w.GetPtr()->SetRoot(root);
  gData.WorldMgr->AddWorld(w);
  ASSERT_TRUE(gData.GameMgr->AddGame(w, "W", 1, false, Name_K("CameraAgent_K")));
  const long id = gData.GameMgr->GetGameIdByWorld(w);
  ASSERT_TRUE(gData.GameMgr->ActivateGame(id, 1));
  DynArray_K<SubWorldData_K, 8>& pieces = w.GetPtr()->GetSubWorlds();
  pieces.Add(SubWorldData_K());
  pieces[0].state = SubWorldData_K::STATE_LOADING;
  ASSERT_TRUE(hud->IsStreamBlack()) << "the shared display holds";

  // A fade from black stays covered, its time starting again every frame.
  hud->StartFadeFromBlack(0.5f, agent, 42, 0, true, false, false);
  for (int i = 0; i < 60; ++i) Frame(0.1f);
  EXPECT_EQ(hud->GetFadeState(), HudLink_G::FADE_FROM_BLACK);
  EXPECT_EQ(hud->GetFadeLevel(), 1.0f);
  EXPECT_TRUE(Inbox().empty());
  // A fade to black runs on.
  hud->StartFadeToBlack(0.5f, Agent_KHdl(), 0, 0, true, false, false);
  Frame(0.0f);
  Frame(0.2f);
  EXPECT_NEAR(hud->GetFadeLevel(), 0.2f / 0.45f, 1e-5f);

  // Once the piece is in, the fade from black runs its course.
  pieces[0].state = SubWorldData_K::STATE_LOADED;
  hud->StartFadeFromBlack(0.5f, agent, 42, 0, true, false, false);
  for (int i = 0; i < 8 && hud->GetFadeState() != HudLink_G::FADE_NONE; ++i) Frame(0.1f);
  EXPECT_EQ(hud->GetFadeState(), HudLink_G::FADE_NONE);
  EXPECT_EQ(Inbox(), std::vector<int>{42});
  // A display that does not hold ignores the streaming.
  pieces[0].state = SubWorldData_K::STATE_LOADING;
  hud->SetStreamBlack(false);
  hud->StartFadeFromBlack(0.5f, Agent_KHdl(), 0, 0, true, false, false);
  for (int i = 0; i < 8; ++i) Frame(0.1f);
  EXPECT_EQ(hud->GetFadeState(), HudLink_G::FADE_NONE);
}

// What the display draws over a viewport at (10, 20) of 640 x 400.
class BaseInGameDatas_GDrawTest : public BaseInGameDatas_GTest {
 protected:
  void SetUp() override {
    BaseInGameDatas_GTest::SetUp();
    saved_ = gData.MainRdr;
    gData.MainRdr = &rdr;
    vp = rdr.GetViewport(6);
    vp->SetPosAndSize(10, 20, 640, 400);
    hud->Activate();
  }
  void TearDown() override {
    b_NoFadeAndStrip = 0;
    GLB_DebugWhiteFade = 0;
    gData.MainRdr = saved_;
    BaseInGameDatas_GTest::TearDown();
  }
  // The quads of one draw, each as x0 y0 x1 y1 r g b a depth.
  std::vector<std::vector<float>> Drawn() {
    rdr.quads.clear();
    hud->Draw(vp);
    std::vector<std::vector<float>> out;
    for (const RecordingRenderer::Quad& q : rdr.quads)
      out.push_back({q.min.x, q.min.y, q.max.x, q.max.y, q.color.r, q.color.g, q.color.b, q.color.a, q.depth});
    return out;
  }

  RecordingRenderer rdr;
  Viewport_K* vp = nullptr;

 private:
  Renderer_K* saved_ = nullptr;
};

void ExpectQuads(const std::vector<std::vector<float>>& got, const std::vector<std::vector<float>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    for (std::size_t k = 0; k < want[i].size(); ++k) EXPECT_NEAR(got[i][k], want[i][k], 1e-4f) << "quad " << i << " value " << k;
}

TEST_F(BaseInGameDatas_GDrawTest, TheFadeCoversTheViewportAheadOfItsLevelInBlackOrWhite) {
  // The start's black screen.
  ExpectQuads(Drawn(), {{10, 20, 650, 420, 0, 0, 0, 1, 0.05f}});
  // Half way out of a fade from black: drawn 1.2 times its level.
  hud->StartFadeFromBlack(1.0f, Agent_KHdl(), 0, 0, true, false, false);
  Frame(0.0f);
  Frame(0.55f);
  ASSERT_NEAR(hud->GetFadeLevel(), 0.5f, 1e-5f);
  ExpectQuads(Drawn(), {{10, 20, 650, 420, 0, 0, 0, 0.6f, 0.05f}});
  // White fades, and black ones drawn white for debugging.
  hud->StartFadeToBlack(0.0f, Agent_KHdl(), 0, 0, true, true, false);
  ExpectQuads(Drawn(), {{10, 20, 650, 420, 1, 1, 1, 1, 0.05f}});
  hud->StartFadeToBlack(0.0f, Agent_KHdl(), 0, 0, true, false, false);
  GLB_DebugWhiteFade = 1;
  ExpectQuads(Drawn(), {{10, 20, 650, 420, 1, 1, 1, 1, 0.05f}});
  // Not drawn when switched off; nothing once cleared or while inactive.
  b_NoFadeAndStrip = 1;
  EXPECT_TRUE(Drawn().empty());
  b_NoFadeAndStrip = 0;
  hud->StartFadeToBlack(0.0f, Agent_KHdl(), 0, 0, true, false, false);
  hud->Deactivate();
  EXPECT_TRUE(Drawn().empty());
  hud->Activate();
  hud->DisableFade(false);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(BaseInGameDatas_GDrawTest, TheStripsFrameTheTintAndAFadeBetweenThem) {
  hud->DisableFade(false);
  hud->StartStripOn(0.0f, 0.1f, nullptr, 0, 0);
  hud->StartSepiaFilter(0.5f, 0.5f);
  hud->StartFadeToBlack(0.0f, Agent_KHdl(), 0, 0, true, false, true);
  // Strips first (the shared display's), then the tint and the fade, both
  // between the strips.
  ExpectQuads(Drawn(), {{10, 20, 650, 60, 0, 0, 0, 1, 0.051f},
                        {10, 380, 650, 420, 0, 0, 0, 1, 0.051f},
                        {10, 60, 650, 380, 0.245f, 0.242f, 0.007f, 0.5f, 0.05f},
                        {10, 60, 650, 380, 0, 0, 0, 1, 0.05f}});
  // Switched off, only the tint stays.
  b_NoFadeAndStrip = 1;
  ExpectQuads(Drawn(), {{10, 60, 650, 380, 0.245f, 0.242f, 0.007f, 0.5f, 0.05f}});
  b_NoFadeAndStrip = 0;
  // Half way out, the strips are half as high; a fade over the whole
  // viewport ignores them.
  hud->StartStripOff(1.0f, 0.1f, nullptr, 0, 0);
  Frame(0.0f);
  Frame(0.5f);
  hud->StopSepiaFilter(0.0f, 0.0f);
  hud->StartFadeToBlack(0.0f, Agent_KHdl(), 0, 0, true, false, false);
  ExpectQuads(Drawn(), {{10, 20, 650, 40, 0, 0, 0, 1, 0.051f},
                        {10, 400, 650, 420, 0, 0, 0, 1, 0.051f},
                        {10, 20, 650, 420, 0, 0, 0, 1, 0.05f}});
}

}  // namespace

}  // namespace baseingamedatas_gtest
