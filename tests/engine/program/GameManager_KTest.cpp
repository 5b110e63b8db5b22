/*
 * Drives the game manager mostly through console command lines and then reads the outcome back
 * from the games, the renderer's viewports and the messages waiting for agents. One fixture builds
 * a bare manager to look at construction; the other starts a whole program. A typical test makes a
 * world, gives it a game with SetGame, fills player or cut-scene slots and then shows the game
 * with ActivateGame, in that order, because the later commands look the game up by its world's
 * name. The managers are reached through the shared gData, which some tests repoint for a while
 * and then put back. Player and cut-scene ids in command lines count from 1, while the C++ calls
 * count slots from 0.
 */
#include "engine/program/GameManager_K.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/LodAgent_K.h"
#include "engine/agents/RtcAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Memory_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/CameraOccluder_K.h"
#include "engine/scene/CameraStream_K.h"
#include "engine/scene/CameraUser_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingRenderer.h"

namespace gamemanager_ktest {

namespace {

// The first message of that id waiting for the agent, or null.
const ABC_Message* Incoming(const BaseObject_KHdl& agent, int id) {
  // The cast gives null both for a handle that resolves to nothing and for an object that is no
  // ABC_Agent, and the loop then does not run. A null result therefore does not by itself prove
  // that the agent exists and was sent nothing.
  const auto* a = dynamic_cast<const ABC_Agent*>(ResolveHandle_K(agent));
  for (const ABC_Message* m = a ? a->GetIncomingMessages() : nullptr; m; m = m->next)
    if (m->id == id) return m;
  return nullptr;
}

// A cut-scene agent class of the level's own.
class LevelRtcAgent_K : public RtcAgent_K {
 public:
  // Handed to RegisterClass in SetUp as the maker of this class, so that a LoadRTC line can ask
  // for it by name as its last word.
  static BaseObject_K* NewObject() { return NewObjectOf<LevelRtcAgent_K>(); }
};

// A started program with worlds built in memory (a root, "Plot%d" start
// points, a "Start_Base"), the node "HERO" in an object library and the
// cut-scene "DB:>INTRO_RTC.TRTC".
class GameManager_KTest : public ProgramFixture {
 protected:
  // The program has to be started before cm() and gData.SystemDatas are used here. The library
  // node is what the word HERO in AddGamePlayer lines refers to, and the resource
  // DB:>INTRO_RTC.TRTC is what the short word INTRO in LoadRTC lines finds.
  void SetUp() override {
    ProgramFixture::SetUp();
    Start();
    cm().RegisterClass("LevelRtcAgent_K", "RtcAgent_K", LevelRtcAgent_K::NewObject);
    const Node_KHdl hero(cm().NewObject(Name_K("Node_K"), Name_K("HERO")));
    const GameObj_KHdl lib(cm().NewObject(Name_K("GameObj_K"), Name_K("DB:>TESTLIB.TGAMEOBJ")));
    lib.GetPtr()->GetNodes().Add(hero);
    gData.SystemDatas->AddExtGameObj(lib);
    intro = cm().NewResource(Name_K("Rtc_K"), Name_K("DB:>INTRO_RTC.TRTC"));
  }

  // These three read gData on every call instead of keeping a pointer, so a test that puts another
  // manager or renderer into gData reaches the new one through them at once.
  static ClassManager_K& cm() { return *gData.ClassMgr; }
  static GameManager_K& gm() { return *gData.GameMgr; }
  static Renderer_K& rdr() { return *gData.MainRdr; }

  // Makes a node at a position relative to its parent, or a root when parent is null. Changed
  // follows SetTranslation and Update comes last, after the node is attached, because the world
  // position is only worked out by an update; the pause test relies on that delay.
  static Node_K* NewNode(const char* name, Node_K* parent, const Vec3f& at) {
    const Node_KHdl h(cm().NewObject(Name_K("Node_K"), Name_K(name)));
    Node_K* n = h.GetPtr();
    n->SetTranslation(at);
    n->Changed();
    if (parent) parent->AddSon(h, false, true);
    n->Update();
    return n;
  }

  // Builds a world and hands it to the world manager, without a game: SetGame must follow. Plot i
  // stands at (10i, 0, 10i), so Plot1 is at (10, 0, 10) and Plot2 at (20, 0, 20); later tests find
  // the players of slots 0 and 1 at those places. Asking for a game with more players than plots
  // needs a larger plots value.
  static World_K* MakeWorld(const char* name, int plots = 2) {
    const World_KHdl w(cm().NewObject(Name_K("World_K"), Name_K(name)));
    Node_K* root = NewNode((std::string(name) + "_ROOT").c_str(), nullptr, Vec3f(0, 0, 0));
    w.GetPtr()->SetRoot(root->GetNodeHdl());
    // Counts from 1 because the start points are named Plot1, Plot2 and so on, while the player
    // slots they serve count from 0.
    for (int i = 1; i <= plots; ++i)
      NewNode(("Plot" + std::to_string(i)).c_str(), root, Vec3f(10.0f * i, 0, 10.0f * i));
    NewNode("Start_Base", root, Vec3f(0, 0, -20));
    gData.WorldMgr->AddWorld(w);
    root->Update();
    return w.GetPtr();
  }

  // The result is the console's own: true when the command ran, false when it was refused or its
  // name is unknown.
  static bool Line(const std::string& text) { return gData.Cons->InterpCommand(text.c_str()); }

  // Runs a line that must be refused with a console error holding said.
  static void ExpectRefused(const std::string& line, const char* said) {
    // The capture surrounds just the command, so that err holds nothing else. Google Test allows
    // one stderr capture at a time, so this helper must not be called while a test has its own
    // capture open.
    testing::internal::CaptureStderr();
    const bool ok = Line(line);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok) << line;
    // A substring is enough, which lets a table entry name the one phrase that tells this refusal
    // from the others.
    EXPECT_NE(err.find(said), std::string::npos) << line << ": " << err;
  }

  // Goes from the name to the world object, from its handle to the game id and from there to the
  // game. The world must already have a game when WorldHdl or ExpectShows use this, since both
  // dereference the result without a check.
  static Game_K* GameOf(const char* world) {
    return gm().GetGame(gm().GetGameIdByWorld(World_KHdl(cm().GetObjectByName(Name_K(world)))));
  }

  static const World_KHdl& WorldHdl(const char* world) { return GameOf(world)->GetWorld(); }

  // Null when the slot's agent is not a LodAgent_K. The slot counts from 0, so the player added as
  // "W 2" is Player(g, 1).
  static LodAgent_K* Player(Game_K* g, long slot) { return dynamic_cast<LodAgent_K*>(g->GetPlayer(slot).GetPtr()); }

  // A plain agent declared to the game, to read what the game sends.
  static Agent_KHdl Other(Game_K* g) {
    // The agent belongs to neither a player nor a camera slot; it hears the game because it was
    // declared, and its waiting messages can then be read with Incoming.
    const Agent_KHdl a(gData.ScriptMgr->NewAgent("Agent_K"));
    g->DeclareOtherAgent(a);
    return a;
  }

  // Viewports first .. first + count - 1 show the world.
  static void ExpectShows(const char* world, long first, long count) {
    // Checks both sides of the link: the range the game believes it holds, and the world that the
    // renderer's viewports really carry. A game that moved without its viewports being rewritten
    // fails in the loop.
    Game_K* g = GameOf(world);
    EXPECT_EQ(g->GetFirstVp(), first) << world;
    EXPECT_EQ(g->GetNbVp(), count) << world;
    for (long v = first; v < first + count; ++v)
      EXPECT_EQ(rdr().viewports[v].GetWorld(), g->GetWorld()) << world << " viewport " << v;
  }

  Rtc_KHdl intro;
};

// Construction.

class GameManager_KConstruction : public HostFixture {};

TEST_F(GameManager_KConstruction, EachViewportGetsItsThreeCameraManipulatorsAndOnlyTheUserCameraRests) {
  // The manager's constructor makes the manipulators through the class manager, so the three
  // classes are registered before gm is declared.
  ObjectSystemScope scope;
  scope.cm().RegisterClass("CameraOccluder_K", "Manipulator_K", NewObjectOf<CameraOccluder_K>);
  scope.cm().RegisterClass("CameraStream_K", "Manipulator_K", NewObjectOf<CameraStream_K>);
  scope.cm().RegisterClass("CameraUser_K", "Manipulator_K", NewObjectOf<CameraUser_K>);
  GameManager_K gm;
  for (long i = 0; i < GameManager_K::kViewports; ++i) {
    auto* occluder = dynamic_cast<CameraOccluder_K*>(scope.cm().GetPtr(gm.GetCameraOccluder(i)));
    auto* stream = dynamic_cast<CameraStream_K*>(scope.cm().GetPtr(gm.GetCameraStream(i)));
    auto* user = dynamic_cast<CameraUser_K*>(scope.cm().GetPtr(gm.GetCameraUser(i)));
    ASSERT_TRUE(occluder && stream && user) << i;
    EXPECT_EQ(occluder->GetViewport(), i);
    EXPECT_EQ(stream->GetViewport(), i);
    EXPECT_EQ(user->GetViewport(), i);
    // The user camera also takes an input index, equal to its viewport: the one on viewport 2
    // reads input 2.
    EXPECT_EQ(user->GetInputIndex(), i);
    EXPECT_TRUE(occluder->IsActive());
    EXPECT_TRUE(stream->IsActive());
    // The occluder and stream manipulators start active, while the user camera waits until
    // SwitchCameraUser turns it on; userCameraOn holds the matching 0.
    EXPECT_FALSE(user->IsActive());
    EXPECT_EQ(gm.userCameraOn[i], 0);
  }
  EXPECT_FALSE(gm.paused);
  EXPECT_EQ(gm.GetGameCount(), 0);
}

TEST_F(GameManager_KConstruction, CameraManipulatorsThatCannotBeMadeLeaveNullHandlesQuietly) {
  ObjectSystemScope scope;
  // Two ways of failing at once: the occluder class is known but has no maker, and this test
  // registers neither the stream nor the user class.
  scope.cm().RegisterClass("CameraOccluder_K", "Manipulator_K", nullptr);
  testing::internal::CaptureStderr();
  GameManager_K gm;
  // MarkHandles and Update go over the manipulators too, so they run here to show that null
  // handles are passed over without a message. The capture was opened before the constructor to
  // cover that as well.
  gm.MarkHandles();
  gm.Update(0.02f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (long i = 0; i < GameManager_K::kViewports; ++i) {
    EXPECT_TRUE(gm.GetCameraOccluder(i).IsNull());
    EXPECT_TRUE(gm.GetCameraStream(i).IsNull());
    EXPECT_TRUE(gm.GetCameraUser(i).IsNull());
  }
}

// Commands.

TEST_F(GameManager_KTest, EveryCommandAnswersUnderItsOwnName) {
  // A bare command line: the handlers that need words refuse it with their
  // own name in the message; a name that is not registered runs nothing and
  // says nothing.
  const char* needWords[] = {"SetGame",          "ActivateGame",       "DeactivateGame",   "RemoveGame",
                             "SetMonoGame",      "SwitchGameToMono",   "SwitchGameToMUlti", "AddGamePlayer",
                             "AddMenuPlayer",    "ReMoveGamePlayer",   "REsetGame",         "DeactivateGamePlayer",
                             "ACtivateGamePlayer", "PlayerGotoCoord",  "SwitchCameraUser",  "SetPersoCamera",
                             "SetRTC",           "LoadRTC",            "PlayRTC",           "SHutRTC",
                             "TransText",        "SetLanguage",        "PutParameter",      "ReadParameters"};
  // The colon is part of what is looked for, as in "SetGame:", so a handler that answers with
  // another command's name fails. The unusual capitals belong to the registered names.
  for (const char* name : needWords) ExpectRefused(name, (std::string(name) + ":").c_str());
  // These three take no words, so the bare line is already complete and must succeed.
  for (const char* name : {"FreeLanguage", "MarkMEMory", "ShowUnmarkedMEMory"}) EXPECT_TRUE(Line(name)) << name;
  testing::internal::CaptureStderr();
  // An unknown name is refused in silence. ExpectRefused cannot check that, because it looks for a
  // text that is present, so the capture is done by hand.
  EXPECT_FALSE(Line("SwitchGameToNowhere W"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GameManager_KTest, RefusedLinesSayWhyAndChangeNothing) {
  // The table of values is global and may hold something from before, so the later check compares
  // with this copy and not with a fixed number.
  const float parameter1 = ParameterValues[1];
  MakeWorld("W");
  MakeWorld("BARE");
  // The table below depends on this exact state: W has a game with two viewports that is not
  // active, a player in slot 0, an empty slot 1 and two empty cut-scene slots, while BARE is a
  // world without a game.
  ASSERT_TRUE(Line("SetGame W 2"));
  ASSERT_TRUE(Line("AddGamePlayer W 1 HERO"));
  ASSERT_TRUE(Line("SetRTC W 2"));
  struct Refusal {
    const char* line;
    const char* said;
  };
  // Many entries sit just past a limit. "ReMoveGamePlayer W 3" asks for a third slot of two,
  // "SwitchGameToMUlti W 5" for a fifth viewport of four, and 16384 is one above the last text or
  // parameter id. "PlayRTC W 1" is refused because no LoadRTC has filled the slot yet, and
  // "PutParameter 1 2" because no parameter table has been read.
  const Refusal cases[] = {
      {"DeactivateGame W now", "needs WorldName"},
      {"DeactivateGame NOWHERE", "no world"},
      {"DeactivateGame BARE", "has no game"},
      {"RemoveGame", "needs WorldName"},
      {"RemoveGame W W", "needs WorldName"},
      {"RemoveGame BARE", "has no game"},
      {"SwitchGameToMono W 1", "needs WorldName"},
      {"SwitchGameToMUlti W", "needs WorldName NbVp"},
      {"SwitchGameToMUlti W two", "must be a number"},
      {"SwitchGameToMUlti W 0", "1 or more"},
      {"SwitchGameToMUlti W -1", "1 or more"},
      {"SwitchGameToMUlti W 5", "viewports asked"},
      {"SwitchGameToMUlti BARE 1", "has no game"},
      {"ReMoveGamePlayer W", "needs WorldName PlayerId"},
      {"ReMoveGamePlayer W 1 2", "needs WorldName PlayerId"},
      {"ReMoveGamePlayer W 0", "1 or more"},
      {"ReMoveGamePlayer W 3", "player slot"},
      {"ACtivateGamePlayer W one", "must be a number"},
      {"DeactivateGamePlayer NOWHERE 1", "no world"},
      {"REsetGame", "needs VpId"},
      {"REsetGame one", "must be a number"},
      {"REsetGame 1", "no active game"},
      {"PlayerGotoCoord 1 2", "needs X Y Z"},
      {"PlayerGotoCoord 1 two 3", "must be numbers"},
      {"PlayerGotoCoord 1 2 3 0", "no game shows"},
      {"PlayerGotoCoord 1 2 3 4", "renderer uses"},
      {"SwitchCameraUser zero", "must be a number"},
      {"SwitchCameraUser 0", "no game shows"},
      {"SetPersoCamera 0 1", "needs ViewPortId"},
      {"SetRTC W", "needs WorldName RtcNb"},
      {"SetRTC W -1", "0 or more"},
      {"SetRTC W 100000", "more cut-scene slots"},
      {"SetRTC BARE 2", "has no game"},
      {"LoadRTC W 1", "needs WorldName RtcId RtcName"},
      {"LoadRTC W 0 INTRO", "1 or more"},
      {"LoadRTC W 3 INTRO", "beyond the game's cut-scene slots"},
      {"LoadRTC W 1 OUTRO", "no cut-scene of that name"},
      {"LoadRTC W 1 INTRO Agent_K", "no cut-scene agent of that class"},
      {"LoadRTC W 1 INTRO NoSuchClass", "no cut-scene agent of that class"},
      {"PlayRTC W", "needs WorldName RtcId"},
      {"PlayRTC W 1", "slot is empty"},
      {"PlayRTC W 3", "beyond the game's slots"},
      {"PlayRTC W 1 sideways", "must be a number"},
      {"SHutRTC W 1", "slot is empty"},
      {"SHutRTC W 3", "beyond the game's slots"},
      {"SHutRTC W -1", "0 or more"},
      {"TransText 1", "needs TextId Text"},
      {"TransText one Hello", "must be a whole number from 0 to 16383"},
      {"TransText 3.7 Hello", "must be a whole number from 0 to 16383"},
      {"TransText 16384 Hello", "line ignored: TransText 16384 Hello"},
      {"SetLanguage English", "must be a number"},
      {"PutParameter 1", "needs ParameterId Value"},
      {"PutParameter 1 2 3", "needs ParameterId Value"},
      {"PutParameter one 2", "must be a whole number from 0 to 16383"},
      {"PutParameter 16384 2", "must be a whole number from 0 to 16383"},
      {"PutParameter -1 2", "must be a whole number from 0 to 16383"},
      {"PutParameter 1 2", "no parameter table is read, line ignored: PutParameter 1 2"},
      {"PutParameter 1 #2", "must be a number or a name"},
      {"ReadParameters set", "must be a number"},
  };
  for (const Refusal& c : cases) ExpectRefused(c.line, c.said);
  // From here on the set-up state is compared piece by piece, so a handler that changes something
  // first and refuses afterwards is caught even though its message was right.
  EXPECT_EQ(gm().GetGameCount(), 1);
  Game_K* g = GameOf("W");
  EXPECT_FALSE(g->IsActive());
  EXPECT_EQ(g->GetNbVp(), 2);
  EXPECT_TRUE(g->GetPlayer(0).IsValid());
  EXPECT_EQ(g->GetRtcNb(), 2);
  EXPECT_TRUE(g->GetRtcAgent(0).IsNull());
  EXPECT_STREQ(TT(1), "");
  EXPECT_EQ(ParameterValues[1], parameter1);
  // -1 stands for no table read; ReadParameters replaces it with the number of the set.
  EXPECT_EQ(ParametersLoaded, -1);
  // With the big-file writer on, no cut-scene plays.
  ASSERT_TRUE(Line("LoadRTC W 1 INTRO"));
  // The slot was filled just before, so the refusal can come from the writer flag and not from an
  // empty slot.
  cm().bigFileWrite = true;
  ExpectRefused("PlayRTC W 1", "big file is written");
  cm().bigFileWrite = false;
  // -1 asks about the cut-scenes of the whole game; 0 and above ask about one slot.
  EXPECT_FALSE(g->IsRtcActive(-1));
}

// Viewports.

TEST_F(GameManager_KTest, ASecondGameTakesTheViewportsAfterTheFirstAndMovesDownWhenTheFirstGoes) {
  MakeWorld("ONE");
  MakeWorld("TWO");
  ASSERT_TRUE(Line("SetGame ONE 1"));
  ASSERT_TRUE(Line("SetGame TWO 2"));
  ASSERT_TRUE(Line("ActivateGame ONE"));
  // The flag is cleared between the two activations, so finding it set afterwards shows that
  // activating the second game turned it on.
  rdr().DisableEffectFlag(Renderer_K::kImageMode);
  ASSERT_TRUE(Line("ActivateGame TWO"));
  EXPECT_EQ(rdr().nbViewports, 3);
  EXPECT_TRUE(rdr().IsEffectFlag(Renderer_K::kImageMode));
  ExpectShows("ONE", 0, 1);
  ExpectShows("TWO", 1, 2);
  // A game's cameras count from 0 within the game. Camera 1 of TWO, whose first viewport is 1,
  // therefore renders on viewport 1 + 1 = 2.
  EXPECT_EQ(GameOf("TWO")->GetCamera(1).GetPtr()->GetViewport(), 2);
  // No viewport is left for a third game.
  MakeWorld("THREE");
  ASSERT_TRUE(Line("SetGame THREE 2"));
  // Three of the four viewports are in use and THREE wants two, which would make five.
  ExpectRefused("ActivateGame THREE", "viewports asked");
  ASSERT_TRUE(Line("DeactivateGame ONE"));
  EXPECT_FALSE(GameOf("ONE")->IsActive());
  EXPECT_EQ(rdr().nbViewports, 2);
  ExpectShows("TWO", 0, 2);
  EXPECT_EQ(GameOf("TWO")->GetCamera(0).GetPtr()->GetViewport(), 0);
  // With ONE gone, viewport 0 has to lead to TWO. The lookup by viewport must follow the games
  // when they move down.
  EXPECT_EQ(gm().GetGameFromViewPort(0), gm().GetGameIdByWorld(WorldHdl("TWO")));
  ASSERT_TRUE(Line("DeactivateGame TWO"));
  // The count stays at 1 when no game is shown, and the viewport that remains must have lost its
  // world, or the renderer would still be pointed at the world of a game no longer shown.
  EXPECT_EQ(rdr().nbViewports, 1);
  EXPECT_TRUE(rdr().viewports[0].GetWorld().IsNull());
}

TEST_F(GameManager_KTest, GamesStillShownCloseUpWithoutSharingAViewport) {
  for (const char* w : {"A", "B", "C"}) {
    MakeWorld(w);
    ASSERT_TRUE(Line(std::string("SetGame ") + w + " 1"));
    ASSERT_TRUE(Line(std::string("ActivateGame ") + w));
  }
  ExpectShows("C", 2, 1);
  ASSERT_TRUE(Line("DeactivateGame A"));
  ExpectShows("B", 0, 1);
  ExpectShows("C", 1, 1);
  EXPECT_EQ(rdr().nbViewports, 2);
  // Closing up follows the list order, not the order of activation.
  ASSERT_TRUE(Line("ActivateGame A"));
  // A comes back at the end, on viewport 2, although it is first in the list. The order on the
  // screen and the order of the list now differ, which the next step needs.
  ExpectShows("A", 2, 1);
  ASSERT_TRUE(Line("DeactivateGame B"));
  // B held viewport 0, C viewport 1 and A viewport 2. With B gone, A takes 0 and C stays on 1,
  // because the list holds A before C.
  ExpectShows("A", 0, 1);
  ExpectShows("C", 1, 1);
  // A game shown again on more viewports goes after the others, which close
  // up first: B moves from viewport 2 to 1.
  ASSERT_TRUE(Line("ActivateGame B"));
  ExpectShows("B", 2, 1);
  ASSERT_TRUE(Line("SwitchGameToMUlti C 2"));
  ExpectShows("A", 0, 1);
  ExpectShows("B", 1, 1);
  // A and B take one viewport each, so C starts at 2 and fills viewports 2 and 3, which uses up
  // all four.
  ExpectShows("C", 2, 2);
  EXPECT_EQ(rdr().nbViewports, 4);
}

TEST_F(GameManager_KTest, MonoAndMultiSwitchingMovesThePlayersAndKeepsThem) {
  MakeWorld("W");
  ASSERT_TRUE(Line("SetGame W 2"));
  ASSERT_TRUE(Line("AddGamePlayer W 1 HERO"));
  ASSERT_TRUE(Line("AddMenuPlayer W 2 HERO 2"));
  Game_K* g = GameOf("W");
  // The handles are copied before any switching, so that the later comparison proves the same
  // agents were moved and not made anew.
  const Agent_KHdl p0 = g->GetPlayer(0), p1 = g->GetPlayer(1);
  ASSERT_TRUE(Line("ActivateGame W"));
  EXPECT_EQ(Player(g, 1)->GetViewportId(), 1);
  ASSERT_TRUE(Line("SwitchGameToMono W"));
  ExpectShows("W", 0, 1);
  EXPECT_EQ(rdr().nbViewports, 1);
  EXPECT_EQ(Player(g, 0)->GetViewportId(), 0);
  // With one viewport left, the second player is sent to viewport 0 as well instead of being
  // dropped; going back to two viewports returns it to viewport 1.
  EXPECT_EQ(Player(g, 1)->GetViewportId(), 0);
  ASSERT_TRUE(Line("SwitchGameToMUlti W 2"));
  ExpectShows("W", 0, 2);
  EXPECT_EQ(Player(g, 1)->GetViewportId(), 1);
  EXPECT_EQ(g->GetPlayer(0), p0);
  EXPECT_EQ(g->GetPlayer(1), p1);
  EXPECT_EQ(Player(g, 1)->GetTeamId(), 1);
  // Beyond the free viewports: refused, the game keeps its two.
  MakeWorld("X");
  ASSERT_TRUE(Line("SetGame X 1"));
  ASSERT_TRUE(Line("ActivateGame X"));
  // X holds one viewport, so W may grow to three at most: 4 + 1 is five and refused, 3 + 1 is four
  // and accepted.
  ExpectRefused("SwitchGameToMUlti W 4", "viewports asked");
  ExpectShows("W", 0, 2);
  ASSERT_TRUE(Line("SwitchGameToMUlti W 3"));
  // W was on viewports 0 and 1 with X on 2. Growing puts W behind the other games, so X closes up
  // to 0 and W takes 1 to 3.
  ExpectShows("W", 1, 3);
  ExpectShows("X", 0, 1);
}

TEST_F(GameManager_KTest, WhilePausedNeitherTheMaterialManagerNorAnyGameIsUpdated) {
  // Counts its updates and does nothing else, which makes the manager's call visible without any
  // material work.
  struct CountingMaterials : MaterialManager_K {
    void Update(float) override { ++updates; }
    int updates = 0;
  };
  CountingMaterials materials;
  MaterialManager_K* old = gData.MaterialMgr;
  gData.MaterialMgr = &materials;
  World_K* w = MakeWorld("W");
  ASSERT_TRUE(Line("SetGame W 1"));
  ASSERT_TRUE(Line("ActivateGame W"));
  Node_K* plot = w->GetNodeByName(Name_K("Plot1")).GetPtr();
  // This changes the local position only. The world position still reads 10 until the game updates
  // its world, so the value 10 or 3 tells whether Update reached the game.
  plot->SetTranslation(Vec3f(3, 0, 0));
  plot->Changed();
  gm().paused = true;
  gm().Update(0.02f);
  EXPECT_EQ(materials.updates, 0);
  EXPECT_FLOAT_EQ(plot->GetWorldTranslation().x, 10.0f);
  gm().paused = false;
  gm().Update(0.02f);
  EXPECT_EQ(materials.updates, 1);
  EXPECT_FLOAT_EQ(plot->GetWorldTranslation().x, 3.0f);
  gData.MaterialMgr = old;
}

// Removal and reset.

TEST_F(GameManager_KTest, RemovingAGameTakesItsPlayersAndWorldAwayAndMovesLaterGamesDown) {
  MakeWorld("A");
  MakeWorld("B");
  ASSERT_TRUE(Line("SetGame A 1"));
  ASSERT_TRUE(Line("SetGame B 1"));
  ASSERT_TRUE(Line("AddGamePlayer A 1 HERO"));
  ASSERT_TRUE(Line("ActivateGame A"));
  Game_K* a = GameOf("A");
  // Copied now, because after the removal the world can no longer be reached through GameOf, and
  // the handle is needed to ask for its game id once more.
  const World_KHdl worldA = a->GetWorld();
  Node_K* player = a->GetPlayer(0).GetPtr()->GetNode().GetPtr();
  // Declared before the removal, so that it is among the agents told that the game was
  // deactivated.
  const Agent_KHdl other = Other(a);
  const long worlds = gData.WorldMgr->GetNbWorlds();
  ASSERT_TRUE(Line("RemoveGame A"));
  EXPECT_EQ(gm().GetGameCount(), 1);
  EXPECT_EQ(gm().GetGameIdByWorld(worldA), -1);
  // Ids are positions in the manager's list: B had id 1 and has 0 once A is gone. An id kept from
  // before a removal may thus name another game.
  EXPECT_EQ(gm().GetGameIdByWorld(WorldHdl("B")), 0);
  EXPECT_FALSE(a->IsActive());
  EXPECT_TRUE(a->GetPlayer(0).IsNull());
  // The player's node must be taken out of the world's tree as well as out of its slot.
  EXPECT_EQ(player->GetParent(), nullptr);
  EXPECT_NE(Incoming(other, Game_K::MSG_GAME_DEACTIVATED), nullptr);
  EXPECT_EQ(gData.WorldMgr->GetNbWorlds(), worlds - 1);
  Name_K nameA("A");
  EXPECT_EQ(gData.WorldMgr->GetWorldByName(nameA), -1);
  // An id beyond the list and a null world handle are both answered with false.
  EXPECT_FALSE(gm().RemoveGame(5, true));
  EXPECT_FALSE(gm().RemoveGame(World_KHdl(), true));
}

TEST_F(GameManager_KTest, ResetGameCountsViewportsFromOne) {
  MakeWorld("A");
  MakeWorld("B");
  ASSERT_TRUE(Line("SetGame A 1"));
  ASSERT_TRUE(Line("SetGame B 2"));
  ASSERT_TRUE(Line("ActivateGame A"));
  ASSERT_TRUE(Line("ActivateGame B"));
  // A holds viewport 0 and B viewports 1 and 2. REsetGame counts from 1, so 1 means A, 2 and 3
  // mean B, and 0 and 4 name no shown game.
  const struct {
    const char* line;
    const char* reset;  // world whose game is reset, null: refused
  } cases[] = {{"REsetGame 0", nullptr}, {"REsetGame 1", "A"}, {"REsetGame 2", "B"},
               {"REsetGame 3", "B"},     {"REsetGame 4", nullptr}};
  for (const auto& c : cases) {
    // New agents are declared on each pass, since a reset message still waiting from an earlier
    // line would otherwise be taken for this one's.
    const Agent_KHdl a = Other(GameOf("A")), b = Other(GameOf("B"));
    // The refused lines write an error on purpose; the capture keeps it out of the test's output
    // and its text is thrown away.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Line(c.line), c.reset != nullptr) << c.line;
    testing::internal::GetCapturedStderr();
    const bool resetA = Incoming(a, Game_K::MSG_GAME_RESET) != nullptr;
    const bool resetB = Incoming(b, Game_K::MSG_GAME_RESET) != nullptr;
    // The && keeps strcmp from being given the null of a refused line.
    EXPECT_EQ(resetA, c.reset && !std::strcmp(c.reset, "A")) << c.line;
    EXPECT_EQ(resetB, c.reset && !std::strcmp(c.reset, "B")) << c.line;
  }
}

// Players.

TEST_F(GameManager_KTest, PlayerCommandsTakeOneBasedIdsAndPlayerGotoMovesThePlayersOfTheViewport) {
  MakeWorld("W");
  ASSERT_TRUE(Line("SetGame W 2"));
  ASSERT_TRUE(Line("AddGamePlayer W 1 HERO"));
  ASSERT_TRUE(Line("AddGamePlayer W 2 HERO"));
  ASSERT_TRUE(Line("ActivateGame W"));
  Game_K* g = GameOf("W");
  // Looks the player up by slot on each call and reads the world position, so it sees where the
  // node is after the last command.
  auto at = [&](long slot) { return g->GetPlayer(slot).GetPtr()->GetNode().GetPtr()->GetWorldTranslation(); };
  // The fourth word is a viewport counted from 0, unlike the player ids. 1 is the viewport of the
  // player in slot 1, which moves, while the one in slot 0 stays at Plot1 with x at 10.
  ASSERT_TRUE(Line("PlayerGotoCoord 1 2 3 1"));
  EXPECT_FLOAT_EQ(at(1).x, 1.0f);
  EXPECT_FLOAT_EQ(at(1).z, 3.0f);
  EXPECT_FLOAT_EQ(at(0).x, 10.0f);
  // Without a fourth word the line acts on viewport 0.
  ASSERT_TRUE(Line("PlayerGotoCoord -4 0 7"));
  EXPECT_FLOAT_EQ(at(0).x, -4.0f);
  EXPECT_FLOAT_EQ(at(0).z, 7.0f);
  // Nothing under the camera to stand on: the player stays.
  ASSERT_TRUE(Line("SetPersoCamera 0"));
  EXPECT_FLOAT_EQ(at(0).x, -4.0f);
  EXPECT_FLOAT_EQ(at(0).z, 7.0f);
  ASSERT_TRUE(Line("DeactivateGamePlayer W 2"));
  // Deactivating a player stops its mover; the slot keeps its player, so the next command can
  // start it again.
  EXPECT_FALSE(g->GetMover(1).GetPtr()->IsActive());
  ASSERT_TRUE(Line("ACtivateGamePlayer W 2"));
  EXPECT_TRUE(g->GetMover(1).GetPtr()->IsActive());
  ASSERT_TRUE(Line("ReMoveGamePlayer W 2"));
  EXPECT_TRUE(g->GetPlayer(1).IsNull());
  EXPECT_TRUE(g->GetMover(1).IsNull());
  EXPECT_TRUE(g->GetPlayer(0).IsValid());
  // The count is that of the slots and not of the players in them: slot 1 is empty and the answer
  // is still 2.
  EXPECT_EQ(g->GetPlayerCount(), 2);
}

TEST_F(GameManager_KTest, SwitchCameraUserHandsTheViewportToTheUserCameraAndBack) {
  cm().RegisterClass("CameraUser_K", "Manipulator_K", NewObjectOf<CameraUser_K>);
  GameManager_K* old = gData.GameMgr;
  // The manipulators are made in the manager's constructor, so registering CameraUser_K has no
  // effect on the fixture's manager. A new one takes its place, and the world and game below are
  // made after the swap so that they belong to it.
  gData.GameMgr = K_NEW("GameManager_K") GameManager_K();
  MakeWorld("W");
  ASSERT_TRUE(Line("SetGame W 1"));
  ASSERT_TRUE(Line("AddGamePlayer W 1 HERO"));
  ASSERT_TRUE(Line("ActivateGame W"));
  Game_K* g = GameOf("W");
  ASSERT_NE(g, nullptr);
  auto* user = dynamic_cast<CameraUser_K*>(cm().GetPtr(gm().GetCameraUser(0)));
  ASSERT_NE(user, nullptr);
  LodMove_K* mover = g->GetMover(0).GetPtr();
  ASSERT_TRUE(mover->IsActive());
  // The same line switches on and off, and its viewport counts from 0. While the user camera is
  // active the player's mover rests, so that one input does not drive both.
  ASSERT_TRUE(Line("SwitchCameraUser 0"));
  EXPECT_EQ(gm().userCameraOn[0], 1);
  EXPECT_TRUE(user->IsActive());
  EXPECT_FALSE(mover->IsActive());
  ASSERT_TRUE(Line("SwitchCameraUser 0"));
  EXPECT_EQ(gm().userCameraOn[0], 0);
  EXPECT_FALSE(user->IsActive());
  EXPECT_TRUE(mover->IsActive());
  EXPECT_EQ(Player(g, 0)->GetViewportId(), 0);
  // The manager keeps its games and camera manipulators through a collection.
  cm().CheckHandles();
  EXPECT_NE(gm().GetGame(0), nullptr);
  EXPECT_NE(cm().GetPtr(gm().GetCameraUser(0)), nullptr);
  EXPECT_NE(cm().GetPtr(gm().GetCameraUser(3)), nullptr);
  // The replacement is deleted while gData still points to it, and the fixture's own manager is
  // put back afterwards.
  delete gData.GameMgr;
  gData.GameMgr = old;
}

// Cut-scenes.

TEST_F(GameManager_KTest, ACutSceneOfAnInactiveGameStartsOnViewportZeroAndTellsTheGameWithMessage43) {
  MakeWorld("W");
  ASSERT_TRUE(Line("SetGame W 1"));
  ASSERT_TRUE(Line("AddGamePlayer W 1 HERO"));
  ASSERT_TRUE(Line("SetRTC W 2"));
  ASSERT_TRUE(Line("LoadRTC W 1 INTRO"));
  Game_K* g = GameOf("W");
  ASSERT_FALSE(g->IsActive());
  const Agent_KHdl other = Other(g);
  auto* rtc = dynamic_cast<RtcAgent_K*>(g->GetRtcAgent(0).GetPtr());
  ASSERT_NE(rtc, nullptr);
  EXPECT_EQ(rtc->GetRtc(), intro);
  EXPECT_EQ(rtc->GetGame(), g->GetHandle());
  EXPECT_EQ(gData.ClassMgr->GetClassName(g->GetRtcAgent(0)), Name_K("RtcAgent_K"));
  // Game 0, slot 0 and no viewport given. The game is not active and has no first viewport to
  // count from, so the cut-scene falls back to viewport 0.
  ASSERT_TRUE(gm().StartRtc(0, 0, -1));
  EXPECT_TRUE(rtc->IsPlaying());
  EXPECT_EQ(rtc->GetViewport(), 0);
  // One of each kind of listener: a player, a camera and a declared agent. Each must have the
  // message with the cut-scene agent as its sender.
  const BaseObject_KHdl told[] = {g->GetPlayer(0), g->GetCamera(0), other};
  for (const BaseObject_KHdl& to : told) {
    const ABC_Message* m = Incoming(to, Game_K::MSG_RTC_STARTED);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->param, 0.0f);
    EXPECT_EQ(m->sender, rtc->GetHandle());
  }
  // The cut-scene agents are not among those told.
  EXPECT_EQ(Incoming(rtc->GetHandle(), Game_K::MSG_RTC_STARTED), nullptr);
}

TEST_F(GameManager_KTest, PlayRtcCountsItsViewportFromTheGamesFirst) {
  MakeWorld("A");
  MakeWorld("B");
  ASSERT_TRUE(Line("SetGame A 1"));
  ASSERT_TRUE(Line("SetGame B 2"));
  ASSERT_TRUE(Line("ActivateGame A"));
  ASSERT_TRUE(Line("ActivateGame B"));
  ASSERT_TRUE(Line("SetRTC B 1"));
  ASSERT_TRUE(Line("LoadRTC B 1 INTRO LevelRtcAgent_K"));
  Game_K* b = GameOf("B");
  EXPECT_EQ(gData.ClassMgr->GetClassName(b->GetRtcAgent(0)), Name_K("LevelRtcAgent_K"));
  auto* rtc = dynamic_cast<RtcAgent_K*>(b->GetRtcAgent(0).GetPtr());
  // B starts at viewport 1, and the last word is added to that: 1 gives 1 + 1 = 2, while a missing
  // word, 0 or the negative -3 all give 1.
  const struct {
    const char* line;
    long viewport;
  } cases[] = {{"PlayRTC B 1", 1}, {"PlayRTC B 1 1", 2}, {"PlayRTC B 1 -3", 1}, {"PlayRTC B 1 0", 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Line(c.line)) << c.line;
    EXPECT_EQ(rtc->GetViewport(), c.viewport) << c.line;
    const ABC_Message* m = Incoming(b->GetCamera(0), Game_K::MSG_RTC_STARTED);
    ASSERT_NE(m, nullptr);
  }
  // Past the last of the four viewports: refused, nothing starts.
  ASSERT_TRUE(Line("SHutRTC B 1"));
  ASSERT_TRUE(Line("LoadRTC B 1 INTRO"));
  ExpectRefused("PlayRTC B 1 3", "beyond the fourth");
  EXPECT_FALSE(b->IsRtcActive(0));
}

TEST_F(GameManager_KTest, CutSceneAgentsHearTheGameOnlyWhilePlaying) {
  MakeWorld("W");
  ASSERT_TRUE(Line("SetGame W 1"));
  ASSERT_TRUE(Line("SetRTC W 3"));
  ASSERT_TRUE(Line("LoadRTC W 1 INTRO"));
  ASSERT_TRUE(Line("LoadRTC W 3 INTRO"));
  Game_K* g = GameOf("W");
  const int kNote = 50;
  // SendMessage returns how many agents were reached. Two agents are loaded but neither plays, so
  // the answer is 0; once slot 2 plays it is 1.
  EXPECT_EQ(g->SendMessage(Game_K::TO_RTC, kNote), 0);
  // A playing cut-scene keeps the game from being suspended, a loaded one does not. The same call
  // is made again below with slot 2 playing and must then fail.
  EXPECT_TRUE(g->TryToSuspend());
  ASSERT_TRUE(Line("PlayRTC W 3"));
  EXPECT_EQ(g->SendMessage(Game_K::TO_RTC, kNote), 1);
  EXPECT_NE(Incoming(g->GetRtcAgent(2), kNote), nullptr);
  EXPECT_EQ(Incoming(g->GetRtcAgent(0), kNote), nullptr);
  EXPECT_TRUE(g->IsRtcActive(-1));
  EXPECT_TRUE(g->IsRtcActive(2));
  EXPECT_FALSE(g->IsRtcActive(0));
  EXPECT_FALSE(g->IsRtcActive(1));
  // A slot beyond the three is answered with false, like an empty or a resting one.
  EXPECT_FALSE(g->IsRtcActive(7));
  EXPECT_FALSE(g->TryToSuspend());
  EXPECT_EQ(g->GetRtcNb(), 3);
}

TEST_F(GameManager_KTest, CutSceneSlotsAreReplacedResizedAndShutByTheirRules) {
  MakeWorld("W");
  ASSERT_TRUE(Line("SetGame W 1"));
  ASSERT_TRUE(Line("SetRTC W 3"));
  Game_K* g = GameOf("W");
  ASSERT_TRUE(Line("LoadRTC W 1 INTRO"));
  ASSERT_TRUE(Line("PlayRTC W 1"));
  auto* first = dynamic_cast<RtcAgent_K*>(g->GetRtcAgent(0).GetPtr());
  // A second load replaces the slot's agent and leaves the first playing.
  ASSERT_TRUE(Line("LoadRTC W 1 INTRO"));
  auto* second = dynamic_cast<RtcAgent_K*>(g->GetRtcAgent(0).GetPtr());
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_FALSE(second->IsPlaying());
  // Shutting every slot with slot 2 empty: the filled ones empty, the count stays.
  ASSERT_TRUE(Line("LoadRTC W 3 INTRO"));
  auto* third = dynamic_cast<RtcAgent_K*>(g->GetRtcAgent(2).GetPtr());
  ASSERT_TRUE(Line("PlayRTC W 3"));
  // Cut-scene ids count from 1, which leaves 0 free to mean every slot here.
  ASSERT_TRUE(Line("SHutRTC W 0"));
  EXPECT_EQ(g->GetRtcNb(), 3);
  for (long s = 0; s < 3; ++s) EXPECT_TRUE(g->GetRtcAgent(s).IsNull()) << s;
  EXPECT_FALSE(third->IsPlaying());
  EXPECT_FALSE(g->IsRtcActive(-1));
  // Shutting also cuts the agent's link back to the game, so an agent that someone still points to
  // no longer reaches it.
  EXPECT_TRUE(third->GetGame().IsNull());
  // Shrinking forgets the dropped slots; growing adds empty ones.
  ASSERT_TRUE(Line("LoadRTC W 2 INTRO"));
  ASSERT_TRUE(Line("SetRTC W 1"));
  EXPECT_EQ(g->GetRtcNb(), 1);
  ExpectRefused("PlayRTC W 2", "beyond the game's slots");
  ASSERT_TRUE(Line("SetRTC W 4"));
  EXPECT_TRUE(g->GetRtcAgent(1).IsNull());
  // The direct calls count from 0 and refuse by returning false: slot -1 lies before the first,
  // slot 4 after the last of four, and game 3 is not in the list.
  EXPECT_FALSE(gm().StartRtc(0, -1, 0));
  EXPECT_FALSE(gm().ShutRtc(0, 4));
  EXPECT_FALSE(gm().SetRtc(0, 4, intro, Name_K("RtcAgent_K")));
  EXPECT_FALSE(gm().SetRtc(3, 0, intro, Name_K("RtcAgent_K")));
}

// Texts, parameters and memory.

TEST_F(GameManager_KTest, TextParameterAndLanguageCommandsFillTheirTables) {
  // The texts and the chosen language are global, so the test clears them at its start and again
  // at its end.
  Language_K::Reset();
  ASSERT_TRUE(Line("SetLanguage 4"));
  EXPECT_EQ(GetLanguage(false), 4);
  // The argument selects between two answers: language 4 is reported as it is with false, but as 1
  // with true.
  EXPECT_EQ(GetLanguage(true), 1);
  EXPECT_EQ(GetLanguageForWAVE(), 4);
  ASSERT_TRUE(Line("TransText 12 \"Press start\""));
  // Without quotes the text ends at the first space, so "extra" is dropped; the quoted line above
  // passes its two words as one text. A second line with the same id replaces the first.
  ASSERT_TRUE(Line("TransText 3 Hello extra"));
  ASSERT_TRUE(Line("TransText 12 Again"));
  EXPECT_STREQ(TT(12), "Again");
  EXPECT_STREQ(TT(3), "Hello");
  // A faulty line of a text script shows although such scripts run with the
  // messages off.
  gData.ProgramFlags |= PF_NO_BOX_MESSAGES;
  ExpectRefused("TransText 20000 \"Too far\"", "line ignored: TransText 20000 Too far");
  gData.ProgramFlags &= ~static_cast<uint32_t>(PF_NO_BOX_MESSAGES);
  ASSERT_TRUE(Line("FreeLanguage"));
  EXPECT_STREQ(TT(12), "");
  // Freeing empties the texts, and an empty id reads as an empty string and not as null. The
  // chosen language is kept.
  EXPECT_EQ(GetLanguage(false), 4);

  // PutParameter is refused until a table has been read, so this line must come before the four
  // below.
  ASSERT_TRUE(Line("ReadParameters 3"));
  EXPECT_EQ(ParametersLoaded, 3);
  ASSERT_TRUE(Line("PutParameter 7 2.5"));
  ASSERT_TRUE(Line("PutParameter 8 -1"));
  ASSERT_TRUE(Line("PutParameter 9 HERO"));
  ASSERT_TRUE(Line("PutParameter 16383 4"));
  EXPECT_FLOAT_EQ(ParameterValues[7], 2.5f);
  EXPECT_FLOAT_EQ(ParameterValues[8], -1.0f);
  EXPECT_FLOAT_EQ(ParameterValues[16383], 4.0f);
  const float bits = ParameterValues[9];
  uint32_t id = 0;
  // A name is stored as the bits of its id in the float's place, not as a converted number.
  // Copying the bytes gets the id back exactly, where a cast would change it.
  std::memcpy(&id, &bits, sizeof id);
  EXPECT_EQ(id, Name_K("HERO").id);
  // ParametersLoaded is global too, and the refusal test expects to find it at -1, so the set read
  // here is not left loaded.
  ReadParameters(-1);
  Language_K::Reset();
}

TEST_F(GameManager_KTest, ShowUnmarkedMemoryCountsTheAllocationsMadeSinceTheMark) {
  ASSERT_TRUE(Line("MarkMEMory"));
  // Zero straight after the mark shows that the command itself leaves no unmarked allocation
  // behind, so the 2 below comes from the two probes alone. It is a count of allocations and not
  // of bytes.
  EXPECT_EQ(MemManager.ShowUnMarkedMem(), 0);
  void* a = K_Alloc(64, "probe");
  void* b = K_Alloc(64, "probe");
  EXPECT_EQ(MemManager.ShowUnMarkedMem(), 2);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(Line("ShowUnmarkedMEMory"));
  const std::string said = testing::internal::GetCapturedStdout();
  const char* buffer = gData.Cons->GetMessageBuffer();
  // The console may print the message or keep it in its buffer, and either place counts. The
  // buffer can be null, so it is tested before the search.
  EXPECT_TRUE(said.find("2 allocations") != std::string::npos ||
              (buffer && std::strstr(buffer, "2 allocations")))
      << said;
  K_Free(a);
  K_Free(b);
}

// Debug overlay.

TEST_F(GameManager_KTest, DebugDisplayShowsEachPlayersPositionAndCameraClipsOnlyWhileItsFlagIsSet) {
  RecordingRenderer recording;
  MakeWorld("W");
  ASSERT_TRUE(Line("SetGame W 2"));
  // Just the second slot is filled, which sets the viewport with a player apart from the one
  // without.
  ASSERT_TRUE(Line("AddGamePlayer W 2 HERO"));
  ASSERT_TRUE(Line("ActivateGame W"));
  Renderer_K* old = gData.MainRdr;
  // Taken after ActivateGame, because it copies the viewport that now carries W into the recording
  // renderer; viewport 0 is left as it was made.
  recording.viewports[1] = old->viewports[1];
  gData.MainRdr = &recording;
  gData.ProgramFlags &= ~PF_DEBUG_GAME_DISPLAY;
  // With the flag clear nothing is drawn, even though no viewport is given.
  gm().DebugDisplay(nullptr);
  EXPECT_TRUE(recording.texts.empty());
  gData.ProgramFlags |= PF_DEBUG_GAME_DISPLAY;
  gm().DebugDisplay(&recording.viewports[0]);
  EXPECT_TRUE(recording.texts.empty());
  gm().DebugDisplay(&recording.viewports[1]);
  // Flag and renderer are put back before the first ASSERT after the drawing, since a failed
  // ASSERT leaves the test at once.
  gData.ProgramFlags &= ~PF_DEBUG_GAME_DISPLAY;
  gData.MainRdr = old;
  ASSERT_EQ(recording.texts.size(), 2u);
  // The player of slot 1 stands at Plot2, hence the 20 for x and z.
  EXPECT_EQ(recording.texts[0].text, "(20.00,0.05,20.00)");
  const auto* camera = dynamic_cast<const Camera_K*>(GameOf("W")->GetCameraNode(1).GetPtr()->GetObject());
  ASSERT_NE(camera, nullptr);
  char want[64];
  // The expected text is built from the camera's own clip distances, so the test checks the format
  // and the source of the numbers and survives a change of their defaults.
  std::snprintf(want, sizeof want, "Cam (N=%.02f,F=%.02f)", camera->GetNearClip(), camera->GetFarClip());
  EXPECT_EQ(recording.texts[1].text, want);
  // The two texts must not land on the same line, so the camera's y is the larger.
  EXPECT_GT(recording.texts[1].pos.y, recording.texts[0].pos.y);
}

}  // namespace

}  // namespace gamemanager_ktest
