// The demo disc's fountain played in-process: its node gets a particle agent
// whose player the game runs, so that after a second the fountain holds live
// drops within its pool, grouped in clusters around it; a program pause
// freezes it; the player library carries the viewports' effect, which
// PLAYER01's camera agent makes: the intro cut-scene suspends the camera and
// hides the effect, and its end (message 44) brings both back, the effect
// shown in viewport 0 only.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/CameraAgent_K.h"
#include "engine/agents/ParticlesAgent_K.h"
#include "engine/agents/RtcAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/ParticlesData_K.h"
#include "engine/render/ParticlesManager_K.h"
#include "engine/render/SuperSpray_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoParticles.h"

namespace demoparticlestest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoParticlesTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    for (int f = 0; f < 300 && !(gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive()); ++f)
      _CoreMainLoop();
    said = testing::internal::GetCapturedStdout();
    ASSERT_GT(gData.GameMgr->GetGameCount(), 0) << said;
    World_K* world = gData.GameMgr->GetGame(0)->GetWorldPtr();
    ASSERT_NE(world, nullptr);
    node = world->GetNodeByName(Name_K(DemoParticles::kFountainNode)).GetPtr();
    ASSERT_NE(node, nullptr);
    agent = dynamic_cast<ParticlesAgent_K*>(node->GetAgent().GetPtr());
    ASSERT_NE(agent, nullptr) << "the game gives an effect's node a particle agent";
    player = dynamic_cast<SuperSpray_K*>(agent->GetPlayer());
    ASSERT_NE(player, nullptr);
    data = dynamic_cast<ParticlesData_K*>(node->GetObjectDatas());
    ASSERT_NE(data, nullptr);
  }

  TempDisc disc;
  std::string said;
  Node_K* node = nullptr;
  ParticlesAgent_K* agent = nullptr;
  SuperSpray_K* player = nullptr;
  ParticlesData_K* data = nullptr;
};

TEST_F(DemoParticlesTest, AfterSixtyFramesTheFountainHoldsLiveDropsInClustersAroundItAndAPauseFreezesIt) {
  for (int f = 0; f < 60; ++f) _CoreMainLoop();
  ASSERT_EQ(player->GetNbStates(), 1);
  EXPECT_TRUE(player->IsActive()) << "restored by the game's clipper";
  const long alive = player->GetState(0).NbAlive;
  EXPECT_GT(alive, 0);
  EXPECT_LE(alive, DemoParticles::kFountainPool);
  const ParticlesDataEle_K& ele = data->GetElements()[0];
  ParticlesManager_K::Entry* entry = gData.ParticlesMgr->UpdateObjectEntry(ele.GetDataHdl());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetNbUsed(), alive);
  const Vec3f at(DemoParticles::kFountainAt[0], DemoParticles::kFountainAt[1], DemoParticles::kFountainAt[2]);
  long clustered = 0;
  for (long c = 0; c < ParticlesDataEle_K::kNbSpheres && ele.GetSphList()[c].first >= 0; ++c) {
    const ParticlesSphere_K& s = ele.GetSphList()[c];
    clustered += s.count;
    EXPECT_LT((s.center - at).GetNorm(), 2 * DemoParticles::kFountainReach) << c;
  }
  EXPECT_EQ(clustered, alive);
  // The drops stay above the ground they bounce on.
  for (short i = entry->GetFirst(); i >= 0; i = entry->GetArrayPtr()[i].next)
    EXPECT_GE(entry->GetArrayPtr()[i].data.displayPos.y, -1e-3f);
  EXPECT_LT((node->GetWorldSphere().center - at).GetNorm(), 2 * DemoParticles::kFountainReach);

  // Paused, the player's group does not run: nothing moves or ages.
  ASSERT_FALSE(ProgramPause());
  // The youngest drop: an older one may end its life within the two frames
  // after the pause, and a released record keeps its last age.
  short first = entry->GetFirst();
  for (short i = first; i >= 0; i = entry->GetArrayPtr()[i].next)
    if (entry->GetArrayPtr()[i].data.age < entry->GetArrayPtr()[first].data.age) first = i;
  const _ParticleElement_K before = entry->GetArrayPtr()[first].data;
  for (int f = 0; f < 10; ++f) _CoreMainLoop();
  entry = gData.ParticlesMgr->UpdateObjectEntry(ele.GetDataHdl());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(player->GetState(0).NbAlive, alive);
  EXPECT_FLOAT_EQ(entry->GetArrayPtr()[first].data.age, before.age);
  EXPECT_FLOAT_EQ(entry->GetArrayPtr()[first].data.displayPos.y, before.displayPos.y);
  ProgramUnPause();
  for (int f = 0; f < 2; ++f) _CoreMainLoop();
  EXPECT_GT(gData.ParticlesMgr->UpdateObjectEntry(ele.GetDataHdl())->GetArrayPtr()[first].data.age, before.age);
}

TEST_F(DemoParticlesTest, ThePlayerLibraryCarriesTheViewportsEffect) {
  // The start-up script loaded the library.
  const BaseObject_KHdl h = gData.ClassMgr->GetObjectByName(Name_K(DemoParticles::kPlayerEffect));
  auto* fx = dynamic_cast<Node_K*>(gData.ClassMgr->GetPtr(h));
  ASSERT_NE(fx, nullptr);
  auto* object = dynamic_cast<Particles_K*>(fx->GetObject());
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(object->GetEmitters().GetSize(), 1);
  EXPECT_TRUE(object->GetEmitters()[0].Material.IsValid());
}

TEST_F(DemoParticlesTest, TheIntroSuspendsTheViewportCameraWithItsEffectAndItsEndBringsThemBack) {
  Game_K* game = gData.GameMgr->GetGame(0);
  CameraAgent_K* camera = game->GetCamera(0).GetPtr();
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(camera->GetNbEffects(), 1) << "FX_VP_0 of the player library";
  ParticlesAgent_K* fx = camera->GetEffect(0).GetPtr();
  ASSERT_NE(fx, nullptr);
  Node_K* fxNode = fx->GetNode().GetPtr();
  ASSERT_NE(fxNode, nullptr);
  EXPECT_EQ(fxNode->GetName(), Name_K(DemoParticles::kPlayerEffect));
  auto rtcAgent = [&] { return dynamic_cast<RtcAgent_K*>(game->GetRtcAgent(0).GetPtr()); };
  for (int f = 0; f < 300 && !(rtcAgent() && rtcAgent()->IsPlaying()); ++f) _CoreMainLoop();
  RtcAgent_K* rtc = rtcAgent();
  ASSERT_NE(rtc, nullptr);
  ASSERT_TRUE(rtc->IsPlaying()) << "the start-up script plays the intro";
  auto* engine = dynamic_cast<Manipulator_K*>(ResolveHandle_K(camera->GetCameraManipulator(0)));
  ASSERT_NE(engine, nullptr);

  // During the cut-scene: the camera stopped, the effect suspended and hidden.
  for (int f = 0; f < 5; ++f) _CoreMainLoop();
  EXPECT_FALSE(engine->IsActive());
  EXPECT_EQ(camera->GetState(), ABC_Agent::ASLEEP);
  EXPECT_TRUE(fxNode->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_TRUE(fx->GetClassFlags() & CameraAgent_K::CAF_NEVER_RESTORED);
  EXPECT_FALSE(fx->GetPlayer()->IsActive());

  // Its end: the camera runs again and the effect plays, shown in viewport 0.
  rtc->Receive(RtcAgent_K::MSG_RTC_ENDED, BaseObject_KHdl(), 0.0f);
  for (int f = 0; f < 30; ++f) _CoreMainLoop();
  EXPECT_FALSE(rtc->IsPlaying());
  EXPECT_TRUE(engine->IsActive());
  EXPECT_FALSE(fxNode->GetFlag() & Node_K::NF_HIDDEN);
  EXPECT_TRUE(fx->GetClassFlags() & CameraAgent_K::CAF_NEVER_SUSPENDED);
  EXPECT_FALSE(fx->GetClassFlags() & CameraAgent_K::CAF_NEVER_RESTORED);
  EXPECT_TRUE(fx->GetPlayer()->IsActive());
  ASSERT_NE(fxNode->GetObjectDatas(), nullptr);
  EXPECT_EQ(fxNode->GetObjectDatas()->GetFlags() & 0xF000u, 0xE000u);
  auto* data = dynamic_cast<ParticlesData_K*>(fxNode->GetObjectDatas());
  ASSERT_NE(data, nullptr);
  ParticlesManager_K::Entry* entry = gData.ParticlesMgr->UpdateObjectEntry(data->GetElements()[0].GetDataHdl());
  ASSERT_NE(entry, nullptr);
  EXPECT_GT(entry->GetNbUsed(), 0) << "the sparks are emitted again";
}

}  // namespace

}  // namespace demoparticlestest
