/*
 * Exercises a game's life through the console lines SetGame, SetMonoGame, AddGamePlayer and
 * ActivateGame, and through direct calls on the game and its manager. The fixture starts a
 * program, registers the test agents and puts HERO in an object library; each test then builds
 * worlds in memory and sets games up on them. The order matters: a world must be added before
 * SetGame names it, and a game must exist before players join or it is activated. Checks read the
 * resulting state back from the game, its cameras and players, the renderer, the world and the
 * captured stderr.
 */
#include "engine/program/Game_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/LodAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/ToyAgents.h"

namespace game_ktest {

namespace {

// A camera agent that remembers whether it was last suspended or restored.
class RecordingCamera_K : public CameraAgent_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<RecordingCamera_K>(); }
  // The word is stored before the base class runs, so the last of the two calls wins. "none" stays
  // until either has happened, which tells an untouched camera from a suspended one.
  void Suspend() override {
    last = "suspended";
    CameraAgent_K::Suspend();
  }
  void Restore() override {
    last = "restored";
    CameraAgent_K::Restore();
  }
  std::string last = "none";
};

// A started program with worlds built in memory: a root, the start points
// asked for, and the node "HERO" in an object library.
class Game_KTest : public ProgramFixture {
 protected:
  // Start comes first because everything after it goes through the managers in gData. The two
  // classes are registered here so that console lines and the script manager can make them by
  // name.
  void SetUp() override {
    ProgramFixture::SetUp();
    Start();
    ToyAgent_K::InitClass();
    cm().RegisterClass("ToyAgent_K", "Agent_K", ToyAgent_K::NewObject);
    cm().RegisterClass("RecordingCamera_K", "CameraAgent_K", RecordingCamera_K::NewObject);
    Node_K* hero = NewNode("HERO", nullptr, Vec3f(1, 2, 3));
    const GameObj_KHdl lib(cm().NewObject(Name_K("GameObj_K"), Name_K("DB:>TESTLIB.TGAMEOBJ")));
    // AddGamePlayer is given the name HERO, and this library is where the tests place a node of
    // that name. Its position (1, 2, 3) is what a player keeps on a level without a plot.
    lib.GetPtr()->GetNodes().Add(hero->GetNodeHdl());
    gData.SystemDatas->AddExtGameObj(lib);
  }

  static ClassManager_K& cm() { return *gData.ClassMgr; }
  static GameManager_K& gm() { return *gData.GameMgr; }

  // Hands back a raw pointer while its own handle dies on return. A node made without a parent
  // must therefore be stored by the caller, as a world's root or in a library, before handles are
  // next checked.
  static Node_K* NewNode(const char* name, Node_K* parent, const Vec3f& at) {
    const Node_KHdl h(cm().NewObject(Name_K("Node_K"), Name_K(name)));
    Node_K* n = h.GetPtr();
    n->SetTranslation(at);
    // Moving a node does not refresh its world position by itself; that waits for an Update. The
    // test of active and inactive games depends on this gap.
    n->Changed();
    if (parent) parent->AddSon(h, false, true);
    n->Update();
    return n;
  }

  // plots: how many "Plot%d" nodes, at (10 i, 0, 10 i).
  static World_K* MakeWorld(const char* name, int plots, bool base) {
    // The root stands at the origin, so the local position given to a son is also its world
    // position: Plot2 stands at (20, 0, 20). Node names such as Plot1 repeat from world to world,
    // and only the root's name carries the world's.
    const World_KHdl w(cm().NewObject(Name_K("World_K"), Name_K(name)));
    Node_K* root = NewNode((std::string(name) + "_ROOT").c_str(), nullptr, Vec3f(0, 0, 0));
    w.GetPtr()->SetRoot(root->GetNodeHdl());
    for (int i = 1; i <= plots; ++i)
      NewNode(("Plot" + std::to_string(i)).c_str(), root, Vec3f(10.0f * i, 0, 10.0f * i));
    if (base) NewNode("Start_Base", root, Vec3f(0, 0, -20));
    gData.WorldMgr->AddWorld(w);
    root->Update();
    return w.GetPtr();
  }

  static bool Line(const std::string& text) { return gData.Cons->InterpCommand(text.c_str()); }

  // Goes from world to game id to game. The world is dereferenced at once, so it must not be null.
  static Game_K* GameOf(const World_K* w) { return gm().GetGame(gm().GetGameIdByWorld(w->GetHandle())); }

  // Slots count from 0 here, while AddGamePlayer counts from 1. An empty slot gives null instead
  // of a crash.
  static Node_K* PlayerNode(Game_K* g, long slot) {
    Agent_K* p = g->GetPlayer(slot).GetPtr();
    return p ? p->GetNode().GetPtr() : nullptr;
  }

  // A toy agent of the game counting the deliveries of one message.
  ToyAgent_K* Listener(Game_K* g, int msg, int* count) {
    // The action keeps the caller's pointer, so the counter must outlive every delivery. Counting
    // happens when the script manager updates, which is why tests call its Update before reading
    // the counter.
    ToyAgent_K* toy = dynamic_cast<ToyAgent_K*>(gData.ScriptMgr->NewAgent("ToyAgent_K").GetPtr());
    toy->a.waitMsg = msg;
    toy->a.action = [count] { ++*count; };
    toy->ActivateCategory(1);
    g->DeclareOtherAgent(toy->GetHandle());
    return toy;
  }
};

TEST_F(Game_KTest, SetGameMakesACameraAgentAndNodePerSlotAndMonoSharesOneViewport) {
  MakeWorld("W", 0, true);
  MakeWorld("M", 0, false);
  ASSERT_TRUE(Line("SetGame W 2"));
  ASSERT_TRUE(Line("SetMonoGame M 2"));
  Game_K* g = GameOf(World_KHdl(cm().GetObjectByName(Name_K("W"))).GetPtr());
  Game_K* m = GameOf(World_KHdl(cm().GetObjectByName(Name_K("M"))).GetPtr());
  ASSERT_TRUE(g && m);
  EXPECT_EQ(g->GetPlayerCount(), 2);
  EXPECT_EQ(g->GetNbVp(), 2);
  // Both games have two players, but the mono one asks for a single viewport.
  EXPECT_EQ(m->GetNbVp(), 1);
  EXPECT_FALSE(g->IsActive());
  for (long i = 0; i < 2; ++i) {
    Node_K* node = g->GetCameraNode(i).GetPtr();
    ASSERT_NE(node, nullptr);
    // The slot in the name counts from 0: W_CAMERA_VP_0 and W_CAMERA_VP_1.
    EXPECT_EQ(node->GetName(), Name_K(("W_CAMERA_VP_" + std::to_string(i)).c_str()));
    EXPECT_EQ(node->GetParent(), g->GetWorldPtr()->GetRoot().GetPtr());
    ASSERT_NE(node->GetObject(), nullptr);
    EXPECT_EQ(node->GetObject()->GetType(), OBJ_TYPE_CAMERA);
    // Cameras start on the level's start point.
    EXPECT_FLOAT_EQ(node->GetWorldTranslation().z, -20.0f);
    CameraAgent_K* c = g->GetCamera(i).GetPtr();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetNode(), g->GetCameraNode(i));
    EXPECT_EQ(c->GetGame(), g->GetHandle());
  }
  // A second set-up of the same world changes nothing.
  EXPECT_TRUE(Line("SetGame W 3"));
  // The two games are those of W and M; the repeated line succeeds without adding a third or
  // raising W to three players.
  EXPECT_EQ(gm().GetGameCount(), 2);
  EXPECT_EQ(g->GetPlayerCount(), 2);
}

TEST_F(Game_KTest, ThreePlayersOnTwoViewportsShareTheFirstAndTheThirdCameraRests) {
  World_K* w = MakeWorld("W", 3, true);
  ASSERT_TRUE(Line("SetGame W 3 RecordingCamera_K"));
  for (int p = 1; p <= 3; ++p) ASSERT_TRUE(Line("AddGamePlayer W " + std::to_string(p) + " HERO"));
  Game_K* g = GameOf(w);
  // Two viewports are asked for although the game has three slots, which forces the sharing.
  ASSERT_TRUE(gm().ActivateGame(gm().GetGameIdByWorld(w->GetHandle()), 2));
  EXPECT_EQ(g->GetFirstVp(), 0);
  EXPECT_EQ(g->GetNbVp(), 2);
  EXPECT_EQ(gData.MainRdr->nbViewports, 2);
  // Slots wrap round the viewports: slot 2 comes back to viewport 0, and its player's LOD agent
  // gets the same number.
  const long expected[3] = {0, 1, 0};
  for (long i = 0; i < 3; ++i) {
    EXPECT_EQ(g->GetCamera(i).GetPtr()->GetViewport(), expected[i]) << i;
    auto* lod = dynamic_cast<LodAgent_K*>(g->GetPlayer(i).GetPtr());
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(lod->GetViewportId(), expected[i]) << i;
    EXPECT_EQ(lod->GetPlayerId(), i);
    EXPECT_EQ(g->GetMover(i), lod->GetMover());
    EXPECT_EQ(g->GetCamera(i).GetPtr()->GetLodMove(), lod->GetMover());
  }
  // Slot 2 also carries viewport 0, yet the renderer must show the camera of slot 0 there.
  EXPECT_EQ(gData.MainRdr->viewports[0].GetCamera(), g->GetCameraNode(0));
  EXPECT_EQ(gData.MainRdr->viewports[1].GetCamera(), g->GetCameraNode(1));
  EXPECT_EQ(gData.MainRdr->viewports[1].GetWorld(), w->GetHandle());
  // The cast result is used unchecked; it holds because the SetGame line above names
  // RecordingCamera_K.
  auto last = [&](long i) { return dynamic_cast<RecordingCamera_K*>(g->GetCamera(i).GetPtr())->last; };
  EXPECT_EQ(last(0), "restored");
  EXPECT_EQ(last(1), "restored");
  EXPECT_EQ(last(2), "suspended");
  EXPECT_EQ(w->GetNbVp(), 2);
  EXPECT_EQ(w->GetFirstVp(), 0);
}

// Where a player lands, by the start points the level has.
struct Placement {
  const char* what;
  // The first two fields after the label describe the level to build; the last two say what is
  // expected of the player.
  int plots;
  bool base;
  bool moved;
  bool faces;
};

TEST_F(Game_KTest, PlayersStandOnTheirPlotAndFaceTheStartBaseWhenTheLevelHasThem) {
  const Placement cases[] = {
      {"plot and start base", 1, true, true, true},
      {"plot without start base", 1, false, true, false},
      {"no plot", 0, true, false, false},
  };
  int n = 0;
  for (const Placement& c : cases) {
    // Worlds and games of earlier cases remain, so each case needs a name of its own: W0, W1, W2.
    const std::string name = "W" + std::to_string(n++);
    World_K* w = MakeWorld(name.c_str(), c.plots, c.base);
    ASSERT_TRUE(Line("SetGame " + name + " 1")) << c.what;
    ASSERT_TRUE(Line("AddGamePlayer " + name + " 1 HERO")) << c.what;
    Game_K* g = GameOf(w);
    Node_K* p = PlayerNode(g, 0);
    ASSERT_NE(p, nullptr) << c.what;
    EXPECT_EQ(p->GetName(), Name_K("PLAYER01")) << c.what;
    EXPECT_EQ(p->GetParent(), w->GetRoot().GetPtr()) << c.what;
    const Vec3f at = p->GetWorldTranslation();
    // Plot1 is at (10, 0, 10) and the player is put 0.05 above it. Without a plot the player stays
    // where HERO was, even though that level has a start base.
    const Vec3f want = c.moved ? Vec3f(10, 0.05f, 10) : Vec3f(1, 2, 3);
    EXPECT_NEAR(at.x, want.x, 1e-4f) << c.what;
    EXPECT_NEAR(at.y, want.y, 1e-4f) << c.what;
    EXPECT_NEAR(at.z, want.z, 1e-4f) << c.what;
    // The node's forward axis, turned by its world rotation.
    const Mat3x3& r = p->GetMatRotInWorld();
    const Vec3f forward = r.Apply(Vec3f(0, 0, 1));
    if (c.faces) {
      // From (10, 10) to the base at (0, -20) the offset is (-10, -30), of length about 31.62, so
      // forward should be near (-0.316, -0.949).
      const float dx = 0 - at.x, dz = -20 - at.z;
      const float len = std::sqrt(dx * dx + dz * dz);
      EXPECT_NEAR(forward.x, dx / len, 0.02f) << c.what;
      EXPECT_NEAR(forward.z, dz / len, 0.02f) << c.what;
    } else {
      // Left unturned, the player still looks along +Z.
      EXPECT_NEAR(forward.z, 1.0f, 1e-4f) << c.what;
    }
  }
}

TEST_F(Game_KTest, FirstActivationSendsActivatedOnceAndDeactivationSendsDeactivatedOnce) {
  World_K* w = MakeWorld("W", 1, true);
  ASSERT_TRUE(Line("SetGame W 1"));
  Game_K* g = GameOf(w);
  int activated = 0, deactivated = 0;
  Listener(g, Game_K::MSG_GAME_ACTIVATED, &activated);
  Listener(g, Game_K::MSG_GAME_DEACTIVATED, &deactivated);
  ASSERT_TRUE(Line("ActivateGame W"));
  ASSERT_TRUE(Line("ActivateGame W"));
  // Both activations are already queued or dropped by now, so a repeated message would show up as
  // a count of 2.
  gData.ScriptMgr->Update(0.0f);
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(deactivated, 0);
  EXPECT_TRUE(g->IsActive());
  // The game of W is the only one, hence id 0.
  gm().DeactivateGame(0);
  gm().DeactivateGame(0);
  gData.ScriptMgr->Update(0.0f);
  EXPECT_EQ(deactivated, 1);
  EXPECT_FALSE(g->IsActive());
  // Deactivation also takes the viewports back from the world.
  EXPECT_EQ(w->GetNbVp(), 0);
}

TEST_F(Game_KTest, TheActiveGameUpdatesItsWorldEveryFrameAndAnInactiveOneDoesNot) {
  World_K* w = MakeWorld("W", 1, true);
  ASSERT_TRUE(Line("SetGame W 1"));
  Node_K* plot = w->GetNodeByName(Name_K("Plot1")).GetPtr();
  plot->SetTranslation(Vec3f(5, 0, 5));
  plot->Changed();
  gm().Update(0.02f);
  // The plot was moved to 5, but its world position is still the 10 from MakeWorld, since an
  // inactive game leaves its world alone.
  EXPECT_FLOAT_EQ(plot->GetWorldTranslation().x, 10.0f);
  ASSERT_TRUE(Line("ActivateGame W"));
  for (int f = 1; f <= 3; ++f) {
    plot->SetTranslation(Vec3f(static_cast<float>(f), 0, 0));
    plot->Changed();
    gm().Update(0.02f);
    EXPECT_FLOAT_EQ(plot->GetWorldTranslation().x, static_cast<float>(f));
  }
}

TEST_F(Game_KTest, AGameGivenNoViewportActivatesWithoutShowingAnySlot) {
  World_K* w = MakeWorld("W", 1, true);
  ASSERT_TRUE(Line("SetGame W 2 RecordingCamera_K"));
  Game_K* g = GameOf(w);
  // Called on the game directly, past the manager, to give it zero viewports. Each camera must
  // then hold -1 and be suspended.
  g->Activate(0, 0);
  for (long i = 0; i < 2; ++i) {
    EXPECT_EQ(g->GetCamera(i).GetPtr()->GetViewport(), -1);
    EXPECT_EQ(dynamic_cast<RecordingCamera_K*>(g->GetCamera(i).GetPtr())->last, "suspended");
  }
}

TEST_F(Game_KTest, AGameWhoseCameraAgentCannotBeMadeIsRefusedWithAMessage) {
  MakeWorld("W", 1, true);
  ABC_ScriptManager* sm = gData.ScriptMgr;
  gData.ScriptMgr = nullptr;  // no agent of any class can be made
  testing::internal::CaptureStderr();
  const bool ok = Line("SetGame W 1");
  const std::string err = testing::internal::GetCapturedStderr();
  // Put back before the checks, so that the rest of the test and the fixture's teardown find the
  // manager again.
  gData.ScriptMgr = sm;
  EXPECT_FALSE(ok);
  EXPECT_EQ(gm().GetGameCount(), 0);
  EXPECT_NE(err.find("cannot make the camera agent"), std::string::npos) << err;
}

TEST_F(Game_KTest, GameCommandsRefuseBadLinesWithAMessageAndChangeNothing) {
  MakeWorld("W", 2, true);
  MakeWorld("FULL", 1, true);
  MakeWorld("BARE", 0, false);
  ASSERT_TRUE(Line("SetGame W 2"));
  ASSERT_TRUE(Line("SetGame FULL 4"));
  // FULL takes four viewports first, which is what makes the later request of W for two more fail.
  ASSERT_TRUE(Line("ActivateGame FULL"));
  struct Refusal {
    const char* line;
    const char* said;
  };
  const Refusal cases[] = {
      {"SetGame", "needs WorldName"},
      {"SetGame BARE", "needs WorldName"},
      {"SetGame BARE two", "must be a number"},
      {"SetGame NOWHERE 1", "no world"},
      {"SetGame BARE 0", "1 to 4"},
      {"SetGame BARE 5", "1 to 4"},
      {"SetMonoGame BARE -1", "1 to 4"},
      {"AddGamePlayer W 1", "needs WorldName"},
      {"AddGamePlayer W one HERO", "must be a number"},
      {"AddGamePlayer NOWHERE 1 HERO", "no world"},
      {"AddGamePlayer W 0 HERO", "player slot"},
      {"AddGamePlayer W 3 HERO", "player slot"},
      {"AddGamePlayer W 5 HERO", "player slot"},
      {"AddGamePlayer BARE 1 HERO", "player slot"},
      {"AddGamePlayer W 1 HERO blue", "TeamId must be a number"},
      {"AddGamePlayer W 1 NOBODY", "no object of that name"},
      {"ActivateGame", "needs WorldName"},
      {"ActivateGame W again", "needs WorldName"},
      {"ActivateGame NOWHERE", "no world"},
      {"ActivateGame BARE", "has no game"},
      {"ActivateGame W", "viewports asked"},
  };
  for (const Refusal& c : cases) {
    // A capture must be closed before the next one opens, so each pass reads its text before
    // checking anything.
    testing::internal::CaptureStderr();
    const bool ok = Line(c.line);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok) << c.line;
    EXPECT_NE(err.find(c.said), std::string::npos) << c.line << ": " << err;
  }
  // Only W and FULL have games; no refused line gave one to BARE. W was set up first and so has id
  // 0.
  EXPECT_EQ(gm().GetGameCount(), 2);
  Game_K* w = gm().GetGame(0);
  EXPECT_FALSE(w->IsActive());
  EXPECT_TRUE(w->GetPlayer(0).IsNull());
  EXPECT_TRUE(w->GetPlayer(1).IsNull());
  // A second player in a taken slot is refused too.
  ASSERT_TRUE(Line("AddGamePlayer W 1 HERO 2"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Line("AddGamePlayer W 1 HERO"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("slot is taken"), std::string::npos);
  // The team is written from 1 on the line and kept from 0, so the accepted 2 reads back as 1. It
  // also shows that the refused line left the first player in place.
  EXPECT_EQ(dynamic_cast<LodAgent_K*>(w->GetPlayer(0).GetPtr())->GetTeamId(), 1);
}

TEST_F(Game_KTest, SetGameTakesTheCameraClassOnlyFromAFourWordLine) {
  MakeWorld("A", 0, false);
  MakeWorld("B", 0, false);
  ASSERT_TRUE(Line("SetGame A 1 NoSuchCamera"));
  // ToyAgent_K is registered by the fixture, so unlike the word given for A it is a known class
  // name.
  ASSERT_TRUE(Line("SetGame B 1 ToyAgent_K extra"));
  // An unknown class falls back to CameraAgent_K, and so does the class of a
  // five-word line.
  for (const char* name : {"A", "B"}) {
    Game_K* g = GameOf(World_KHdl(cm().GetObjectByName(Name_K(name))).GetPtr());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(cm().GetClassName(g->GetCamera(0)), Name_K("CameraAgent_K")) << name;
  }
}

}  // namespace

}  // namespace game_ktest
