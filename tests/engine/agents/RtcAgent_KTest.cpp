/*
 * Checks the life of a cut-scene agent: set-up, start, end, reset and shut, and what each does to
 * the game around it. Load writes a small record, loads it and keeps the agent of its slot; the
 * tests then start it mostly through the game object, which owns the cameras, movers and players
 * that a cut-scene takes over. The effects are read from whether those manipulators run, from the
 * messages waiting at other agents and from the calls recorded by the agent itself. A cut-scene
 * has to be loaded before it is started, and it stays set up after its end until it is shut.
 */
#include "engine/agents/RtcAgent_K.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/CameraAgent_K.h"
#include "engine/agents/LodMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "tests/support/RtcFixture.h"

namespace rtcagent_ktest {

namespace {

uint32_t Id(const char* s) { return Name_K(s).id; }

// The first message of that id waiting for the agent, or null.
const ABC_Message* Incoming(const BaseObject_KHdl& agent, int id) {
  const auto* a = dynamic_cast<const ABC_Agent*>(ResolveHandle_K(agent));
  // An unresolved handle or an object that is not an agent gives an empty walk and so null, the
  // same as an agent without such a message.
  for (const ABC_Message* m = a ? a->GetIncomingMessages() : nullptr; m; m = m->next)
    if (m->id == id) return m;
  return nullptr;
}

// A 4-second cut-scene with a created camera and a created node.
class RtcAgent_KTest : public RtcFixture {
 protected:
  void SetUp() override {
    RtcFixture::SetUp();
    // The record made in Load refers to these two models by id, so they have to exist before a
    // test loads it.
    ASSERT_NE(NodeResource("CAM_MODEL", true), nullptr);
    ASSERT_NE(NodeResource("PROP_MODEL"), nullptr);
  }
  // Whether the viewport's camera manipulator and the hero's mover run (a
  // suspension stops them; a message would wake the agents themselves).
  bool CameraRuns() const {
    const auto* m = dynamic_cast<Manipulator_K*>(ResolveHandle_K(Camera()->GetCameraManipulator(0)));
    return m && m->IsActive();
  }
  bool HeroRuns() const {
    const LodMove_K* m = game()->GetMover(0).GetPtr();
    return m && m->IsActive();
  }
  // Returns nothing because the ASSERT macros need a void function; the agent is handed over in
  // the member. Give a different name to each cut-scene loaded in the same test.
  void Load(bool camera = true, const char* name = "A") {
    RtcRecord r;
    r.duration = 4.0f;
    r.nodes = {{0, Id("CAMNODE"), 0, -1, 0, Id("CAM_MODEL"), 0}, {0, Id("PROP"), 0, -1, 0, Id("PROP_MODEL"), 0}};
    // Without this entry the record still creates CAMNODE but has no camera of its own, so the
    // viewport's camera keeps running.
    if (camera) {
      r.cameras.resize(1);
      r.cameras[0].name = Id("CAM1");
    }
    ASSERT_NE(LoadRtc(name, r), nullptr);
    agent = SlotAgent(name);
    ASSERT_NE(agent, nullptr);
    ASSERT_NE(agent->GetPlayer(), nullptr);
  }
  // Nodes named PROP in the world's tree.
  long Props() const {
    long n = 0;
    NodeArray_K all;
    root->GetAllNodes(all);
    // Compares with the model's name PROP_MODEL, not with the node id PROP from the record.
    // Handles that no longer resolve are skipped.
    for (long i = 0; i < all.GetSize(); ++i)
      if (all[i].GetPtr() && all[i].GetPtr()->GetName() == Name_K("PROP_MODEL")) ++n;
    return n;
  }
  CameraAgent_K* Camera() const { return game()->GetCamera(0).GetPtr(); }
  ABC_Agent* Hero() const { return game()->GetPlayer(0).GetPtr(); }

  RecordingRtcAgent_K* agent = nullptr;
};

TEST_F(RtcAgent_KTest, InitMakesThePlayerNamedRtcPlayer) {
  Load();
  EXPECT_EQ(cm().GetClassName(agent->GetPlayer()->GetHandle()), Name_K("RtcPlayer_K"));
  EXPECT_EQ(agent->GetPlayer()->GetName(), Name_K("RtcPlayer"));
  EXPECT_EQ(agent->GetPlayer()->GetGroup(), 5);
  EXPECT_FALSE(agent->IsPlaying());
}

TEST_F(RtcAgent_KTest, ThePlayerIsSetUpOnceUntilShut) {
  Load();
  // Empties the log so that the counts below cover only the two starts, the shut and the new
  // start.
  ExceptionLog_K::Clear();
  ASSERT_TRUE(game()->StartRtc(0, 0));
  EXPECT_TRUE(agent->classFlags & RtcAgent_K::RAF_SET_UP);
  EXPECT_EQ(Props(), 1);
  agent->End();
  EXPECT_TRUE(agent->classFlags & RtcAgent_K::RAF_SET_UP) << "kept for a replay";
  ASSERT_TRUE(game()->StartRtc(0, 0));
  EXPECT_EQ(Props(), 1) << "no second binding";
  EXPECT_EQ(ExceptionLog_K::Count(), 0) << ExceptionLog_K::LastMessage();
  EXPECT_TRUE(agent->IsPlaying());
  agent->End();
  // Shut, unlike End, removes the created nodes and clears the set-up flag, so the next Start has
  // to bind them afresh.
  agent->Shut();
  EXPECT_FALSE(agent->classFlags & RtcAgent_K::RAF_SET_UP);
  EXPECT_EQ(Props(), 0);
  agent->Start(0);
  EXPECT_EQ(Props(), 1) << "bound again";
  // The two nodes of the record, CAMNODE and PROP; a set-up that added to the old list would give
  // 4.
  EXPECT_EQ(agent->GetNbNode(), 2);
  EXPECT_EQ(ExceptionLog_K::Count(), 0) << ExceptionLog_K::LastMessage();
}

// What a start takes away and an end gives back, by the agent's flags.
TEST_F(RtcAgent_KTest, TheCutSceneTakesTheViewportsCameraOrTheWholeGameByItsFlags) {
  // The last two columns are the state expected while the cut-scene plays. Only RAF_SUSPEND_GAME
  // stops the hero; a camera in the record is enough to stop the viewport's one.
  const struct {
    const char* what;
    bool camera;
    uint32_t flags;
    bool cameraRuns, heroRuns;
  } cases[] = {{"a camera of its own", true, 0, false, true},
               {"no camera", false, 0, true, true},
               {"the whole game", true, RtcAgent_K::RAF_SUSPEND_GAME, false, false}};
  int n = 0;
  for (const auto& c : cases) {
    // Gives the names A0, A1 and A2, one for each row.
    Load(c.camera, ("A" + std::to_string(n++)).c_str());
    agent->classFlags |= c.flags;
    // Both must run beforehand, or finding them stopped later would not show that the cut-scene
    // did it.
    ASSERT_TRUE(CameraRuns()) << c.what;
    ASSERT_TRUE(HeroRuns()) << c.what;
    ASSERT_TRUE(game()->StartRtc(0, 0));
    EXPECT_EQ(CameraRuns(), c.cameraRuns) << c.what;
    EXPECT_EQ(HeroRuns(), c.heroRuns) << c.what;
    agent->End();
    EXPECT_TRUE(CameraRuns()) << c.what << ": given back";
    EXPECT_TRUE(HeroRuns()) << c.what;
    // Each row starts slot 0, so the slot is shut before the next row loads its own cut-scene.
    ASSERT_TRUE(game()->ShutRtc(0));
  }
}

TEST_F(RtcAgent_KTest, ThePlayersCharactersAreAtFullDetailOnlyWhileItPlays) {
  Load();
  LodMove_K* mover = game()->GetMover(0).GetPtr();
  ASSERT_NE(mover, nullptr);
  Node_K* hero = mover->GetNode(0).GetPtr();
  ASSERT_NE(hero, nullptr);
  // The detail flag lives in the node's object data, so a hero without any gets some first.
  if (!hero->GetObjectDatas()) hero->SetObjectDatas(ObjectDatas_KHdl(cm().NewObject(Name_K("LodData_K"))));
  ObjectDatas_K* datas = hero->GetObjectDatas();
  ASSERT_NE(datas, nullptr);
  datas->SetFlags(datas->GetFlags() | RtcAgent_K::kFullDetail);  // set for another reason
  ASSERT_TRUE(game()->StartRtc(0, 0));
  EXPECT_TRUE(datas->GetFlags() & RtcAgent_K::kFullDetail);
  agent->End();
  // The bit was already set before the start, and End clears it all the same: the earlier value is
  // not brought back.
  EXPECT_FALSE(datas->GetFlags() & RtcAgent_K::kFullDetail);
}

TEST_F(RtcAgent_KTest, EndTellsPlayersCamerasAndAgentsWith44AndTheViewport) {
  Load();
  const Agent_KHdl other(gData.ScriptMgr->NewAgent("Agent_K"));
  game()->DeclareOtherAgent(other);
  ASSERT_TRUE(game()->StartRtc(0, 0));
  agent->End();
  for (const BaseObject_KHdl& to : {BaseObject_KHdl(game()->GetPlayer(0)), BaseObject_KHdl(game()->GetCamera(0)),
                                    BaseObject_KHdl(other)}) {
    // The script manager is not updated after End, so the messages are still in the incoming lists
    // and can be inspected there.
    const ABC_Message* m = Incoming(to, RtcAgent_K::MSG_RTC_ENDED);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->param, 0.0f);
    EXPECT_EQ(m->sender, agent->GetHandle());
  }
  EXPECT_FALSE(agent->IsPlaying());
}

TEST_F(RtcAgent_KTest, Message44EndsAPlayingCutSceneAndIsIgnoredOtherwise) {
  Load();
  const BaseObject_KHdl self = agent->GetHandle();
  agent->Receive(RtcAgent_K::MSG_RTC_ENDED, self, 0.0f);
  // Both halves of the test run the same two passes, so the empty list in the first cannot come
  // from stopping too early.
  gData.ScriptMgr->Update(0.02f);
  gData.ScriptMgr->Update(0.02f);
  EXPECT_TRUE(agent->Of("end").empty()) << "no cut-scene plays";
  ASSERT_TRUE(game()->StartRtc(0, 0));
  agent->Receive(RtcAgent_K::MSG_RTC_ENDED, self, 0.0f);
  gData.ScriptMgr->Update(0.02f);
  gData.ScriptMgr->Update(0.02f);
  EXPECT_EQ(agent->Of("end").size(), 1u);
  EXPECT_FALSE(agent->IsPlaying());
}

TEST_F(RtcAgent_KTest, AResetDuringPlaybackEndsTheCutSceneAndGivesTheCameraBack) {
  Load();
  ASSERT_TRUE(game()->StartRtc(0, 0));
  agent->SetSpeed(2.0f);
  agent->GetPlayer()->Update(0.5f);
  // 0.5 s at speed 2 gives 1 s, well inside the 4 s of the record, so the cut-scene is still
  // playing when the reset comes.
  EXPECT_EQ(agent->GetCurTime(), 1.0f);
  agent->Reset();
  EXPECT_EQ(agent->Of("end").size(), 1u);
  EXPECT_TRUE(CameraRuns());
  EXPECT_EQ(gData.MainRdr->viewports[0].GetCamera(), game()->GetCameraNode(0));
}

}  // namespace

}  // namespace rtcagent_ktest
