/*
 * Tests camera agents in two settings. The first makes them alone, with a counting camera engine
 * registered under the engine's own class name, and checks flags, suspension and lifetime. The
 * second starts a whole program, puts effect nodes into a library and lets a game create its
 * cameras, so that the effects are cloned and tied to a viewport as in play. There the library
 * must be filled before the game is made, because the cameras have their effects by the time the
 * game is returned.
 */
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
  // Counts first and then does the base class's work, so the engine behaves as it would without
  // the counter.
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
  // The flag has to go in the constructor: when NewAgent returns, a camera that had the flag
  // already holds its engine.
  BareCamera_K() { classFlags &= ~CAF_OWN_MANIPULATOR; }
};
// The storage for the static member that ABC_AGENT_CLASS declares inside the class.
ABC_CategoryList BareCamera_K::categories;

class CameraAgent_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter takes the engine's class name, so a camera that creates its engine by name gets
    // one that counts.
    scene.cm().RegisterClass("CameraEngineZone_K", "CameraEngine_K", CountingEngine_K::NewObject);
    scene.cm().RegisterClass("BareCamera_K", "CameraAgent_K", BareCamera_K::NewObject);
  }
  CameraAgent_K* NewCamera(const char* cls = "CameraAgent_K") {
    const ABC_AgentHdl h = agents.sm().NewAgent(cls);
    // The list of roots keeps the agent alive through CheckHandles. The lifetime test empties it
    // to let the agent go.
    ObjectSystemScope::Roots().push_back(h);
    return dynamic_cast<CameraAgent_K*>(h.GetPtr());
  }
  // Null when the camera holds no engine, and also when the engine is not the counting one.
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
  // Compares addresses: both calls return a reference to the same handle, so no index can run past
  // the end.
  EXPECT_EQ(&c->GetCameraManipulator(3), &c->GetCameraManipulator(0)) << "the index is ignored";
  EXPECT_EQ(c->GetViewport(), -1);

  CameraAgent_K* bare = NewCamera("BareCamera_K");
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->GetCameraManipulator(0).IsNull());
  // Without a manipulator every call that would reach it passes it by.
  bare->Reset();
  bare->Activate();
  // The agent still changes its own state without an engine: asleep after Suspend, awake again
  // after Restore.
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
  // A made-up handle is enough, since it is just passed on and compared, and no mover has to
  // exist.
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
    // Engine and agent are both started by hand, so that Suspend has something to stop in each
    // row.
    e->Activate();
    c->Activate();
    c->classFlags |= k.flags;
    c->Suspend();
    // The second call must leave everything as the first did; a version that toggled would wake
    // the camera again.
    c->Suspend();
    EXPECT_EQ(e->IsActive(), !k.suspends);
    EXPECT_EQ(c->GetState() == ABC_Agent::ASLEEP, k.suspends);
    // Both are stopped by hand, so in the row that refused Suspend it is also Restore, and not the
    // earlier start, that accounts for what runs afterwards.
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
  // The agent is still a root, so the engine must survive this pass by way of its agent alone; the
  // fixture keeps no root for the engine itself.
  scene.cm().CheckHandles();
  EXPECT_NE(ResolveHandle_K(engine), nullptr);
  // With the root gone, the next pass takes the agent and the engine it held.
  ObjectSystemScope::Roots().clear();
  scene.cm().CheckHandles();
  EXPECT_EQ(ResolveHandle_K(engine), nullptr);
}

}  // namespace

// ---- the viewport's effects and the cut-scene message, in a started program

#include "engine/core/ClassManager_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tests/support/ProgramFixture.h"

namespace cameraagent_ktest {

namespace {

// A toy sender of message 43: a cut-scene agent, with a camera of its own or not.
class ToyCutScene_K : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static BaseObject_K* NewObject() { return NewObjectOf<ToyCutScene_K>(); }
};
// Storage for the static member declared by the macro, as for BareCamera_K.
ABC_CategoryList ToyCutScene_K::categories;

// A world "W" with a game of four camera slots, and the effect nodes asked for
// in an object library of the system data: "FX_VP_n" carrying a particle
// object and its data (or, for "FX_VP_3" when asked, an object of another
// kind).
class CameraAgentEffects_KTest : public ProgramFixture {
 protected:
  // The class goes to the class manager in gData, so the program is started before it is
  // registered.
  void SetUp() override {
    ProgramFixture::SetUp();
    Start();
    cm().RegisterClass("ToyCutScene_K", "Agent_K", ToyCutScene_K::NewObject);
  }
  static ClassManager_K& cm() { return *gData.ClassMgr; }

  // Makes a library with a node FX_VP_n for each number given, and adds it to the system data. To
  // be called before Game, whose cameras look there for their effects. An empty list gives a
  // library without effects.
  void Library(std::initializer_list<int> effects, bool wrongKind = false) {
    const GameObj_KHdl lib(cm().NewObject(Name_K("GameObj_K"), Name_K("DB:>FX.TGAMEOBJ")));
    for (int n : effects) {
      const std::string name = "FX_VP_" + std::to_string(n);
      const Node_KHdl h(cm().NewObject(Name_K("Node_K"), Name_K(name.c_str())));
      const Object_KHdl o(cm().NewObject(Name_K("Particles_K"), Name_K((name + "_OBJ").c_str())));
      // The data each clone of the node copies.
      o.GetPtr()->SetNonShared(cm().NewObject(Name_K("ParticlesData_K"), Name_K((name + "_DATA").c_str())));
      h.GetPtr()->SetObject(o.GetPtr());
      lib.GetPtr()->GetNodes().Add(h);
    }
    if (wrongKind) {
      const Node_KHdl h(cm().NewObject(Name_K("Node_K"), Name_K("FX_VP_3")));
      // A plain Object_K under a name the cameras do look for, so that it is the kind of object,
      // not the name, that rules this node out.
      h.GetPtr()->SetObject(Object_KHdl(cm().NewObject(Name_K("Object_K"), Name_K("FX_VP_3_OBJ"))).GetPtr());
      lib.GetPtr()->GetNodes().Add(h);
    }
    gData.SystemDatas->AddExtGameObj(lib);
  }
  // The game of "W" with its slots, shown on as many viewports.
  Game_K* Game(int slots) {
    // The world needs its root and its place in the world manager before the console command can
    // find it by the name "W".
    const World_KHdl w(cm().NewObject(Name_K("World_K"), Name_K("W")));
    const Node_KHdl root(cm().NewObject(Name_K("Node_K"), Name_K("W_ROOT")));
    w.GetPtr()->SetRoot(root);
    gData.WorldMgr->AddWorld(w);
    // The slot count is appended as text, giving "SetGame W 2" for two slots. EXPECT is used
    // because ASSERT would need a function that returns void.
    EXPECT_TRUE(gData.Cons->InterpCommand(("SetGame W " + std::to_string(slots)).c_str()));
    GameManager_K& gm = *gData.GameMgr;
    const long id = gm.GetGameIdByWorld(w);
    EXPECT_TRUE(gm.ActivateGame(id, slots));
    return gm.GetGame(id);
  }
  static ParticlesAgent_K* Fx(CameraAgent_K* c, long i) { return c->GetEffect(i).GetPtr(); }
  static Node_K* FxNode(CameraAgent_K* c, long i) { return Fx(c, i)->GetNode().GetPtr(); }
  // The four bits of 0xF000 stand for viewports 0 to 3, and a set bit hides the effect there.
  // Shown in viewport 1 alone, an effect has 0xF000 without 0x2000, which is 0xD000.
  static uint32_t FxHiding(CameraAgent_K* c, long i) { return FxNode(c, i)->GetObjectDatas()->GetFlags() & 0xF000; }
  // The node's own flag, apart from the viewport bits: it hides the effect everywhere, and
  // suspension is what sets it.
  static bool Hidden(const Node_K* n) { return (n->GetFlag() & Node_K::NF_HIDDEN) != 0; }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) _CoreMainLoop();
  }
};

// The library holds FX_VP_0, FX_VP_2 and the unsuitable FX_VP_3, yet each camera ends with two
// effects, numbered without gaps: index 1 is FX_VP_2.
TEST_F(CameraAgentEffects_KTest, EachCameraMakesTheLibrarysEffectsShownInItsViewportOnly) {
  Library({0, 2}, true);
  Game_K* g = Game(2);
  ASSERT_NE(g, nullptr);
  for (long s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    CameraAgent_K* c = g->GetCamera(s).GetPtr();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->GetNbEffects(), 2) << "FX_VP_0 and FX_VP_2; FX_VP_3 is no particle effect";
    EXPECT_EQ(c->GetViewport(), s);
    for (long i = 0; i < 2; ++i) {
      ParticlesAgent_K* fx = Fx(c, i);
      ASSERT_NE(fx, nullptr);
      Node_K* n = FxNode(c, i);
      ASSERT_NE(n, nullptr);
      EXPECT_NE(n, gData.SystemDatas->GetObjectByName(Name_K(i == 0 ? "FX_VP_0" : "FX_VP_2"), 0).GetPtr())
          << "a clone in the game";
      EXPECT_TRUE(n->GetFlag() & CameraAgent_K::kEffectNodeFlag);
      // Activated: restored with the camera, so the game passes it by only
      // when it would suspend it, and shown in this viewport alone.
      EXPECT_TRUE(fx->GetClassFlags() & CameraAgent_K::CAF_NEVER_SUSPENDED);
      EXPECT_FALSE(fx->GetClassFlags() & CameraAgent_K::CAF_NEVER_RESTORED);
      // Camera 0 expects 0xE000 and camera 1 expects 0xD000: all the bits but that of the camera's
      // own viewport.
      EXPECT_EQ(FxHiding(c, i), 0xF000u & ~(0x1000u << s));
      EXPECT_FALSE(Hidden(n));
      EXPECT_TRUE(fx->GetPlayer()->IsActive());
    }
  }
}

TEST_F(CameraAgentEffects_KTest, SuspensionHidesTheEffectsAndFlagsThemAsTheTableSays) {
  Library({1});
  Game_K* g = Game(1);
  CameraAgent_K* c = g->GetCamera(0).GetPtr();
  ASSERT_EQ(c->GetNbEffects(), 1);
  ParticlesAgent_K* fx = Fx(c, 0);
  // The two flags are swapped, not added up: the masked value must equal one of them exactly, so a
  // leftover of the other would fail.
  const uint32_t both = CameraAgent_K::CAF_NEVER_SUSPENDED | CameraAgent_K::CAF_NEVER_RESTORED;
  struct Step {
    const char* what;
    void (*act)(CameraAgent_K*);
    uint32_t flags;
    bool hidden, running;
  };
  // The steps build on each other, starting from a running camera. The third repeats the first to
  // show that the flag set by restoring is taken off again.
  const Step steps[] = {
      {"suspended", [](CameraAgent_K* a) { a->Suspend(); }, CameraAgent_K::CAF_NEVER_RESTORED, true, false},
      {"restored", [](CameraAgent_K* a) { a->Restore(); }, CameraAgent_K::CAF_NEVER_SUSPENDED, false, true},
      {"suspended again", [](CameraAgent_K* a) { a->Suspend(); }, CameraAgent_K::CAF_NEVER_RESTORED, true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(c);
    EXPECT_EQ(fx->GetClassFlags() & both, s.flags);
    EXPECT_EQ(Hidden(FxNode(c, 0)), s.hidden);
    EXPECT_EQ(fx->GetPlayer()->IsActive(), s.running);
    EXPECT_EQ(c->GetState() != ABC_Agent::ASLEEP, s.running);
  }
  // The game's own suspension passes a restored effect by.
  c->Restore();
  // Called on the effect itself, past the camera. It is refused because the restored effect
  // carries CAF_NEVER_SUSPENDED.
  fx->Suspend();
  EXPECT_TRUE(fx->GetPlayer()->IsActive());

  // A camera that is never suspended keeps its effects as they are, and one
  // never restored too.
  c->classFlags |= CameraAgent_K::CAF_NEVER_SUSPENDED;
  c->Suspend();
  EXPECT_FALSE(Hidden(FxNode(c, 0)));
  EXPECT_EQ(fx->GetClassFlags() & both, uint32_t{CameraAgent_K::CAF_NEVER_SUSPENDED});
  // The flag is removed first, since the camera must really be suspended before a refused Restore
  // can be told from one with nothing to do.
  c->classFlags &= ~uint32_t{CameraAgent_K::CAF_NEVER_SUSPENDED};
  c->Suspend();
  c->classFlags |= CameraAgent_K::CAF_NEVER_RESTORED;
  c->Restore();
  // The effect stays hidden and keeps the flag of the suspended state: a camera that refuses
  // Restore does not touch its effects.
  EXPECT_TRUE(Hidden(FxNode(c, 0)));
  EXPECT_EQ(fx->GetClassFlags() & both, uint32_t{CameraAgent_K::CAF_NEVER_RESTORED});
}

TEST_F(CameraAgentEffects_KTest, ACameraOfNoViewportShowsItsEffectsNowhere) {
  Library({0});
  Game_K* g = Game(1);
  CameraAgent_K* c = g->GetCamera(0).GetPtr();
  ASSERT_EQ(c->GetNbEffects(), 1);
  // 3 is the last viewport with a bit of its own and gives 0x7000. The others have none, so all
  // four bits stay set.
  for (long vp : {-1L, 3L, 31L, 40L}) {
    SCOPED_TRACE(vp);
    c->SetViewport(vp);
    // Called by hand to work the hiding bits out again for the viewport just set.
    c->FxRestore(false);
    // The range is tested before the shift, because shifting a 32-bit value by 40 is undefined in
    // C++.
    const uint32_t expected = vp >= 0 && vp < 4 ? 0xF000u & ~(0x1000u << vp) : 0xF000u;
    EXPECT_EQ(FxHiding(c, 0), expected);
  }
}

TEST_F(CameraAgentEffects_KTest, WithoutEffectNodesSuspensionTouchesOnlyTheCameraAndTheAgent) {
  Library({});
  Game_K* g = Game(1);
  CameraAgent_K* c = g->GetCamera(0).GetPtr();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetNbEffects(), 0);
  // The started program makes its own camera engine, not the counting one of the tests above, so
  // the cast goes to Manipulator_K, which is all IsActive needs.
  auto* engine = dynamic_cast<Manipulator_K*>(ResolveHandle_K(c->GetCameraManipulator(0)));
  ASSERT_NE(engine, nullptr);
  c->Suspend();
  EXPECT_FALSE(engine->IsActive());
  EXPECT_EQ(c->GetState(), ABC_Agent::ASLEEP);
  c->Restore();
  EXPECT_TRUE(engine->IsActive());
  EXPECT_NE(c->GetState(), ABC_Agent::ASLEEP);
}

TEST_F(CameraAgentEffects_KTest, UnregisteringDeletesTheEffectsAgentsAndNodes) {
  Library({0, 1});
  Game_K* g = Game(1);
  CameraAgent_K* c = g->GetCamera(0).GetPtr();
  ASSERT_EQ(c->GetNbEffects(), 2);
  // A handle is kept rather than a pointer, because it can still be asked once the agent has been
  // deleted and then gives null.
  const ParticlesAgent_KHdl fx = c->GetEffect(0);
  Node_K* node = FxNode(c, 0);
  ASSERT_NE(node->GetParent(), nullptr);
  Game_KHdl game(g->GetHandle());
  c->UnRegisterFromGame(game);
  EXPECT_EQ(c->GetNbEffects(), 0);
  // The effect is looked up after this pass, when nothing may hold it any longer.
  gData.ClassMgr->CheckHandles();
  EXPECT_EQ(fx.GetPtr(), nullptr);
}

// Message 43 from a cut-scene agent, with the viewport as its parameter.
TEST_F(CameraAgentEffects_KTest, ACutSceneStartingInItsViewportSuspendsTheCamera) {
  Library({0});
  Game_K* g = Game(3);
  ASSERT_NE(g, nullptr);
  ABC_AgentHdl sender = gData.ScriptMgr->NewAgent("ToyCutScene_K");
  ASSERT_TRUE(sender.IsValid());
  struct Case {
    float param;
    uint32_t senderFlags;
    // One entry for each camera; the camera in slot s is the one of viewport s.
    bool suspended[3];
  };
  // The parameter is truncated and compared with the camera's viewport: 1.9 suspends camera 1
  // alone. -1612 and 1e20 match no viewport, so all three cameras go on running.
  const Case cases[] = {
      {1.9f, 0, {false, true, false}},     // truncated to viewport 1
      {2.0f, 0, {false, false, true}},
      {-1612.0f, 0, {false, false, false}},
      {1.0f, CameraAgent_K::CAF_SENDER_NO_CAMERA, {false, false, false}},  // a cut-scene without a camera
      {1e20f, 0, {false, false, false}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.param);
    // Undoes the suspension of the round before, which would otherwise carry over into rows that
    // expect none.
    for (long s = 0; s < 3; ++s) g->GetCamera(s).GetPtr()->Restore();
    // The sender is shared by the rows, so its flag is cleared before the row's own value goes in.
    sender.GetPtr()->classFlags = (sender.GetPtr()->classFlags & ~uint32_t{CameraAgent_K::CAF_SENDER_NO_CAMERA}) |
                                  k.senderFlags;
    for (long s = 0; s < 3; ++s) g->GetCamera(s).GetPtr()->Receive(CameraAgent_K::MSG_RTC_STARTED, sender, k.param);
    // Receive only queues the message; a frame of the main loop has to run before the cameras act
    // on it.
    Frames(1);
    for (long s = 0; s < 3; ++s) {
      CameraAgent_K* c = g->GetCamera(s).GetPtr();
      auto* engine = dynamic_cast<Manipulator_K*>(ResolveHandle_K(c->GetCameraManipulator(0)));
      EXPECT_EQ(!engine->IsActive(), k.suspended[s]) << s;
      // The effects must follow their camera: CAF_NEVER_RESTORED on an effect is the mark of a
      // suspended camera.
      EXPECT_EQ((Fx(c, 0)->GetClassFlags() & CameraAgent_K::CAF_NEVER_RESTORED) != 0, k.suspended[s]) << s;
    }
  }
}

}  // namespace

}  // namespace cameraagent_ktest
