#include "engine/agents/CameraAgent_K.h"

#include <gtest/gtest.h>

#include "engine/program/Globals.h"
#include "engine/scene/CameraEngineZone_K.h"
#include "tests/support/SceneScope.h"
#include "tests/support/ToyAgents.h"

namespace {

// The camera engine the agent makes, counting its resets.
class CountingEngine_K : public CameraEngineZone_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<CountingEngine_K>(); }
  void Reset() override {
    ++resets;
    CameraEngineZone_K::Reset();
  }
  long resets = 0;
};

// A camera agent that makes no manipulator of its own, as the game's does.
class BareCamera_K : public CameraAgent_K {
  ABC_AGENT_CLASS(CameraAgent_K)

 public:
  static BaseObject_K* NewObject() { return NewObjectOf<BareCamera_K>(); }
  BareCamera_K() { classFlags &= ~CAF_OWN_MANIPULATOR; }
};
ABC_CategoryList BareCamera_K::categories;

class CameraAgent_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.cm().RegisterClass("CameraEngineZone_K", "CameraEngine_K", CountingEngine_K::NewObject);
    scene.cm().RegisterClass("BareCamera_K", "CameraAgent_K", BareCamera_K::NewObject);
  }
  CameraAgent_K* NewCamera(const char* cls = "CameraAgent_K") {
    const ABC_AgentHdl h = agents.sm().NewAgent(cls);
    ObjectSystemScope::Roots().push_back(h);
    return dynamic_cast<CameraAgent_K*>(h.GetPtr());
  }
  static CountingEngine_K* Engine(CameraAgent_K* c) {
    return dynamic_cast<CountingEngine_K*>(ResolveHandle_K(c->GetCameraManipulator(0)));
  }

  SceneScope scene;
  AgentScope agents;
};

TEST_F(CameraAgent_KTest, InitMakesItsOwnCameraEngineOnlyUnderItsFlag) {
  CameraAgent_K* c = NewCamera();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->GetClassFlags() & CameraAgent_K::CAF_OWN_MANIPULATOR);
  EXPECT_NE(Engine(c), nullptr);
  EXPECT_EQ(c->GetNbCameraManipulator(), 0) << "not the number held";
  EXPECT_EQ(&c->GetCameraManipulator(3), &c->GetCameraManipulator(0)) << "the index is ignored";
  EXPECT_EQ(c->GetViewport(), -1);

  CameraAgent_K* bare = NewCamera("BareCamera_K");
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->GetCameraManipulator(0).IsNull());
  // Without a manipulator every call that would reach it passes it by.
  bare->Reset();
  bare->Activate();
  bare->Suspend();
  EXPECT_EQ(bare->GetState(), ABC_Agent::ASLEEP);
  bare->Restore();
  EXPECT_NE(bare->GetState(), ABC_Agent::ASLEEP);
}

TEST_F(CameraAgent_KTest, ViewportMoverAndResetReachTheCameraEngine) {
  CameraAgent_K* c = NewCamera();
  CountingEngine_K* e = Engine(c);
  ASSERT_NE(e, nullptr);
  c->SetViewport(2);
  EXPECT_EQ(c->GetViewport(), 2);
  EXPECT_EQ(e->GetViewport(), 2);
  LodMove_KHdl mover(BaseObject_KHdl(5, 1));
  c->SetLodMove(mover);
  EXPECT_EQ(e->GetLodMove(), mover);
  c->Reset();
  EXPECT_EQ(e->resets, 1);
}

// Suspend stops the camera engine and puts the agent to sleep, Restore starts
// both again; each is refused by its own flag alone, and neither checks the
// state it finds.
TEST_F(CameraAgent_KTest, SuspendAndRestoreFollowTheirFlags) {
  struct Case {
    uint32_t flags;
    bool suspends, restores;
  };
  const Case cases[] = {{0, true, true},
                        {CameraAgent_K::CAF_NEVER_SUSPENDED, false, true},
                        {CameraAgent_K::CAF_NEVER_RESTORED, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    CameraAgent_K* c = NewCamera();
    CountingEngine_K* e = Engine(c);
    ASSERT_NE(e, nullptr);
    e->Activate();
    c->Activate();
    c->classFlags |= k.flags;
    c->Suspend();
    c->Suspend();
    EXPECT_EQ(e->IsActive(), !k.suspends);
    EXPECT_EQ(c->GetState() == ABC_Agent::ASLEEP, k.suspends);
    e->Deactivate();
    c->Deactivate();
    c->Restore();
    EXPECT_EQ(e->IsActive(), k.restores);
    EXPECT_EQ(c->GetState() != ABC_Agent::ASLEEP, k.restores);
    e->Deactivate();
  }
}

TEST_F(CameraAgent_KTest, TheCameraEngineLivesAsLongAsItsAgent) {
  CameraAgent_K* c = NewCamera();
  const BaseObject_KHdl engine = c->GetCameraManipulator(0);
  ASSERT_NE(ResolveHandle_K(engine), nullptr);
  scene.cm().CheckHandles();
  EXPECT_NE(ResolveHandle_K(engine), nullptr);
  ObjectSystemScope::Roots().clear();
  scene.cm().CheckHandles();
  EXPECT_EQ(ResolveHandle_K(engine), nullptr);
}

}  // namespace
