/*
 * Plays small cut-scenes through the game's own start, update and shut calls and checks clock,
 * messages, cameras, bars and characters. A test alters the record from Scene, loads it, lets the
 * game create an agent and player for a slot, and steps the player by hand. The recording agent
 * notes each event with the clock at that moment, which is how order and timing are compared.
 * Nodes and characters are bound at the first start and stay until Shut, while ending gives the
 * camera back and hides the characters.
 */
#include "engine/animation/RtcPlayer_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Camera_K.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/RecordingSoundManager.h"
#include "tests/support/RtcFixture.h"

namespace rtcplayer_ktest {

namespace {

uint32_t Id(const char* s) { return Name_K(s).id; }

// Message ids of the tests' own, handed to the agent.
constexpr int kMarker = 61;
constexpr int kLast = 60;
constexpr int kNodeEvent = 70;

// The cut-scenes of these tests: 10 s; node 0 the level's "Start_Base",
// node 1 a created camera ("CAM1"), node 2 a created character under node 0
// playing "ACTOR_ANIM" and moved by its track from x = 0 at 0 s to x = 10 at
// 10 s, node 3 a second created camera ("CAM2").
class RtcPlayer_KTest : public RtcFixture {
 protected:
  // The records refer to these models and the animation by name, so they have to be loaded before
  // a cut-scene is started.
  void SetUp() override {
    RtcFixture::SetUp();
    ASSERT_NE(NodeResource("CAM_MODEL", true), nullptr);
    ASSERT_NE(NodeResource("ACTOR_MODEL"), nullptr);
    ASSERT_NE(LoadAnimation("ACTOR_ANIM", 10.0f), nullptr);
  }

  static RtcRecord Scene() {
    RtcRecord r;
    r.duration = 10.0f;
    // A node names its parent by id in the first field or by index in the fourth; 0 and -1
    // together put it under the world's root. The third field names an existing level node to use
    // instead of creating one.
    r.nodes = {{0, Id("BASE"), Id("Start_Base"), -1, 1, 0, 0},
               {0, Id("CAMNODE"), 0, -1, 0, Id("CAM_MODEL"), 0},
               {0, Id("ACTOR"), 0, 0, 0, Id("ACTOR_MODEL"), 0},
               {0, Id("CAMNODE2"), 0, -1, 0, Id("CAM_MODEL"), 0}};
    r.cameras.resize(2);
    r.cameras[0].name = Id("CAM1");
    r.cameras[0].nodeIndex = 1;
    r.cameras[1].name = Id("CAM2");
    r.cameras[1].nodeIndex = 3;
    r.nodeTracks.resize(1);
    RtcNodeTrack& t = r.nodeTracks[0];
    t.nodeIndex = 2;
    KeyExtVec3fRecord k0, k1;
    // Track frames run at 60 per second, so frame 600 is the 10 s end, and x equals the time in
    // seconds.
    k1.frame = 600;
    k1.value[0] = 10.0f;
    t.translation.keys = {k0, k1};
    r.persos = {{2, Id("ACTOR"), 0, Id("ACTOR_ANIM")}};
    return r;
  }

  // Loads the cut-scene, gives it to slot 1 and starts it on viewport 0.
  void Play(const RtcRecord& r, bool start = true) {
    ASSERT_NE(LoadRtc("T", r), nullptr);
    agent = SlotAgent("T");
    ASSERT_NE(agent, nullptr);
    player = agent->GetPlayer();
    ASSERT_NE(player, nullptr);
    if (start) {
      ASSERT_TRUE(game()->StartRtc(0, 0));
    }
  }
  // Steps of dt until the player stops or n steps have run.
  void Run(float dt, int n = 200) {
    // The step limit keeps a cut-scene that does not end from hanging the test.
    for (int i = 0; i < n && player->IsActive(); ++i) player->Update(dt);
  }
  // Looked up through the player on each call, because the node does not exist before the first
  // start and is gone from the list after Shut.
  Node_K* Actor() const { return player->GetNode(2).GetPtr(); }
  // Returns a reference into the viewport, so it shows later camera changes; copy the handle to
  // compare with an earlier one.
  static const BaseObject_KHdl& ViewportCamera() { return gData.MainRdr->viewports[0].GetCamera(); }

  RecordingRtcAgent_K* agent = nullptr;
  RtcPlayer_K* player = nullptr;
};

TEST_F(RtcPlayer_KTest, ASpeedOfZeroOrAStepBackFreezesEverything) {
  const struct {
    float speed, dt;
  } cases[] = {{0.0f, 0.5f}, {1.0f, -0.5f}};
  RtcRecord r = Scene();
  // A key at 0.0 is due on the first step that runs, so an empty event list shows that the frozen
  // step did not even play the keys at its own start.
  r.messages = {RtcKey(0.0f, kMarker)};
  Play(r);
  for (const auto& c : cases) {
    // The second case puts the speed back to 1, so there the negative step alone has to freeze the
    // player.
    player->SetSpeed(c.speed);
    const float x = Actor()->GetTranslation().x;
    agent->events.clear();
    player->Update(c.dt);
    EXPECT_EQ(player->GetCurTime(), 0.0f) << c.speed << " " << c.dt;
    EXPECT_TRUE(agent->events.empty()) << c.speed << " " << c.dt;
    EXPECT_EQ(Actor()->GetTranslation().x, x) << "nothing is posed";
  }
}

TEST_F(RtcPlayer_KTest, TheLastStepStopsAtTheDurationPlaysItsKeysAndEndsInTheSameFrame) {
  RtcRecord r = Scene();
  r.messages = {RtcKey(10.0f, kLast)};
  Play(r);
  // Stops short of the end, so neither the key nor the end event may have come yet.
  player->Update(9.8f);
  EXPECT_TRUE(agent->Of("global", kLast).empty());
  EXPECT_TRUE(agent->Of("end").empty());
  // 9.8 + 0.5 would be 10.3. The clock is held at 10.0, and since this is the last step, a key
  // lying on its end is included.
  player->Update(0.5f);
  ASSERT_EQ(agent->Of("global", kLast).size(), 1u) << "the key at exactly 10.0 is played";
  ASSERT_EQ(agent->Of("end").size(), 1u);
  EXPECT_EQ(agent->events.back().what, "end") << "after the stretch's messages";
  EXPECT_EQ(agent->Of("global", kLast)[0].at, 10.0f);
  EXPECT_NEAR(Actor()->GetTranslation().x, 10.0f, 1e-3f);
  EXPECT_FALSE(player->IsActive());
  // The shared clock reads -1 once the cut-scene has ended.
  EXPECT_EQ(RtcPlayer_K::gRtcCurTime, -1.0f);
  EXPECT_TRUE(Actor()->GetFlag() & Node_K::NF_HIDDEN) << "characters hidden again";
}

// Loop start at 2.0, marker at 3.0, loop end at 4.0: how often the marker
// plays, stepping by 0.3 s to the end.
TEST_F(RtcPlayer_KTest, ALoopSectionPlaysOneTimeMoreThanItsParameter) {
  const struct {
    const char* what;
    bool start;
    uint32_t param;
    size_t plays;
  } cases[] = {{"parameter 1", true, 1, 2},
               {"parameter 2", true, 2, 3},
               {"parameter 0 plays once", true, 0, 1},
               {"an end without a start is ignored", false, 1, 1}};
  int n = 0;
  for (const auto& c : cases) {
    RtcRecord r = Scene();
    // The last case leaves out the start key, so its loop end has nowhere to jump back to.
    if (c.start) r.messages.push_back(RtcKey(2.0f, RtcPlayer_K::MSG_LOOP_START));
    r.messages.push_back(RtcKey(3.0f, kMarker));
    r.messages.push_back(RtcKey(4.0f, RtcPlayer_K::MSG_LOOP_END, c.param));
    ASSERT_NE(LoadRtc("L" + std::to_string(n), r), nullptr);
    // The command counts slots from 1 and the game's calls from 0, so slot 2 here is index 1
    // below. A new cut-scene name for each case keeps the loaded records apart.
    ASSERT_TRUE(Line("LoadRTC W 2 L" + std::to_string(n++) + " RecordingRtcAgent_K"));
    auto* a = dynamic_cast<RecordingRtcAgent_K*>(game()->GetRtcAgent(1).GetPtr());
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(game()->StartRtc(1, 0));
    player = a->GetPlayer();
    // 300 steps of 0.3 s are ample: the longest case runs 10 s plus two repeats of 2 s.
    Run(0.3f, 300);
    EXPECT_EQ(a->Of("global", kMarker).size(), c.plays) << c.what;
    EXPECT_EQ(a->Of("end").size(), 1u) << c.what;
    // Frees the slot for the next case.
    ASSERT_TRUE(game()->ShutRtc(1));
  }
}

// A section of no length is played again at every pass of one step, up to
// its count: the power button ends the passes.
TEST_F(RtcPlayer_KTest, ThePowerButtonEndsTheRepeatsOfASectionOfNoLength) {
  for (const bool pressed : {false, true}) {
    RtcRecord r = Scene();
    // Start and end share the time 2.0, so a jump back uses up no time and all 500 repeats fall
    // within the single step below.
    r.messages = {RtcKey(2.0f, RtcPlayer_K::MSG_LOOP_START), RtcKey(2.0f, RtcPlayer_K::MSG_LOOP_END, 500)};
    const std::string name = pressed ? "P1" : "P0";
    ASSERT_NE(LoadRtc(name, r), nullptr);
    ASSERT_TRUE(Line("LoadRTC W 2 " + name + " RecordingRtcAgent_K"));
    auto* a = dynamic_cast<RecordingRtcAgent_K*>(game()->GetRtcAgent(1).GetPtr());
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(game()->StartRtc(1, 0));
    player = a->GetPlayer();
    WiiShutDownPressed = pressed;
    player->Update(2.5f);
    // The flag is global, so it is put back before anything else runs.
    WiiShutDownPressed = false;
    // The counting flag stays set if the repeats are broken off, and is cleared when the count has
    // run out.
    EXPECT_EQ((player->GetFlags() & RtcPlayer_K::RPF_LOOP_COUNTING) != 0, pressed)
        << (pressed ? "the passes go on after the press" : "the repeats do not all play");
    // Jumps of no length take nothing from the step, so the clock reaches 2.5 in both cases.
    EXPECT_NEAR(player->GetCurTime(), 2.5f, 1e-4f);
    ASSERT_TRUE(game()->ShutRtc(1));
  }
}

TEST_F(RtcPlayer_KTest, ALoopJumpCarriesTheOvershootAndSetsTheCharactersBack) {
  RtcRecord r = Scene();
  r.messages = {RtcKey(2.0f, RtcPlayer_K::MSG_LOOP_START), RtcKey(4.0f, RtcPlayer_K::MSG_LOOP_END, 1)};
  Play(r);
  ASSERT_EQ(player->GetNbPlayer(), 1);
  player->Update(3.9f);
  // 3.9 + 0.3 = 4.2 lies 0.2 beyond the loop end, so the clock becomes 2.0 + 0.2 and the previous
  // time is the loop start itself.
  player->Update(0.3f);
  EXPECT_NEAR(player->GetCurTime(), 2.2f, 1e-4f);
  EXPECT_NEAR(player->GetPrevTime(), 2.0f, 1e-6f);
  const float slot = player->GetPlayer(0)->GetSlot(0).time;
  // The character's slot may stand anywhere from the loop start to the carried time; a value near
  // 4 would mean it was not set back.
  EXPECT_GE(slot, 2.0f - 1e-4f) << "set back to the loop start";
  EXPECT_LE(slot, 2.2f + 1e-4f);
  Vec3f at;
  // The expected position is taken from the track itself at 2.2, independently of the player's
  // clock.
  player->GetRtc().GetPtr()->GetNodeTracks()[0].translation.GetValue(2.2f, at, 1);
  EXPECT_NEAR(Actor()->GetTranslation().x, at.x, 1e-4f) << "posed at the carried time";
  // The second pass ends the loop: the clock runs on past 4.0.
  player->Update(1.0f);
  // From 3.2 this step crosses 4.0 again. The one repeat is used up, so the clock reads 4.2
  // instead of returning to 2.2.
  player->Update(1.0f);
  EXPECT_NEAR(player->GetCurTime(), 4.2f, 1e-4f);
}

TEST_F(RtcPlayer_KTest, ASkipPlaysTheRestQuietlyAndHidesTheCharacters) {
  RecordingSoundManager sounds;
  RtcRecord r = Scene();
  r.nodeTracks[0].messages = {RtcKey(5.0f, kNodeEvent)};
  // All keys but the marker lie after 3.0, where the skip sets in: a node message, a global
  // message, a sound and a camera cut.
  r.messages = {RtcKey(2.0f, kMarker), RtcKey(6.0f, kLast), RtcKey(7.0f, RtcPlayer_K::MSG_PLAY_SOUND, 0),
                RtcKey(8.0f, RtcPlayer_K::MSG_CAMERA_CUT, 0, Id("CAM2"))};
  Play(r);
  player->Update(3.0f);
  ASSERT_EQ(agent->Of("global", kMarker).size(), 1u);
  EXPECT_FALSE(agent->Of("global", kMarker)[0].quiet);
  EXPECT_FALSE(Actor()->GetFlag() & Node_K::NF_HIDDEN);
  // Ending a running cut-scene plays the remaining stretch in one step with its events flagged
  // quiet, then finishes as usual.
  agent->End();
  const auto node = agent->Of("node", kNodeEvent);
  const auto last = agent->Of("global", kLast);
  ASSERT_EQ(node.size(), 1u);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_TRUE(node[0].quiet);
  EXPECT_TRUE(last[0].quiet);
  EXPECT_EQ(node[0].node, Actor()) << "a node message names its node";
  // The recorded time is the player's clock, not the key's 6.0.
  EXPECT_EQ(last[0].at, 10.0f) << "3.0 to 10.0 in one step";
  EXPECT_TRUE(sounds.sounds.empty()) << "no sound in a skip";
  EXPECT_NEAR(Actor()->GetTranslation().x, 10.0f, 1e-3f) << "the world in its final state";
  EXPECT_TRUE(Actor()->GetFlag() & Node_K::NF_HIDDEN);
  // The camera cut at 8.0 lies in the skipped stretch and must leave no camera selected.
  EXPECT_EQ(player->GetCameraIndex(), -1);
  EXPECT_EQ(RtcPlayer_K::gRtcCurTime, -1.0f);
  EXPECT_FALSE(player->IsActive());
}

TEST_F(RtcPlayer_KTest, ACutSceneWithoutCamerasLeavesTheGamesCamera) {
  RtcRecord r = Scene();
  // The camera nodes remain in the record; just the camera list is empty, and that decides that
  // the cut at 1.0 has no effect.
  r.cameras.clear();
  r.messages = {RtcKey(1.0f, RtcPlayer_K::MSG_CAMERA_CUT, 0, Id("CAM1"))};
  // A copy, since the reference returned by ViewportCamera would follow a change and compare equal
  // to itself.
  const BaseObject_KHdl gameCamera = ViewportCamera();
  ASSERT_FALSE(gameCamera.IsNull());
  Play(r);
  EXPECT_TRUE(agent->classFlags & RtcAgent_K::RAF_NO_CAMERA);
  EXPECT_TRUE(player->GetFlags() & RtcPlayer_K::RPF_NO_CAMERA_CUT);
  player->Update(2.0f);
  EXPECT_EQ(ViewportCamera(), gameCamera);
  EXPECT_EQ(player->GetCameraIndex(), -1);
}

TEST_F(RtcPlayer_KTest, CameraCutsTakeTheViewportToTheNamedCameraAndAnUnknownNameOnlyForgetsTheIndex) {
  RtcRecord r = Scene();
  r.messages = {RtcKey(1.0f, RtcPlayer_K::MSG_CAMERA_CUT, 0, Id("CAM2")),
                RtcKey(2.0f, RtcPlayer_K::MSG_CAMERA_CUT, 0, Id("NOPE"))};
  Play(r);
  EXPECT_EQ(ViewportCamera(), player->GetNode(1)) << "the first camera at the start";
  EXPECT_EQ(player->GetCameraIndex(), 1);
  player->Update(1.5f);
  EXPECT_EQ(ViewportCamera(), player->GetNode(3));
  // The index is that of the camera's node, not its place in the camera list: CAM2 is second in
  // the list but hangs on node 3.
  EXPECT_EQ(player->GetCameraIndex(), 3);
  player->Update(1.0f);
  // The unknown name at 2.0 sets the index to -1, yet the viewport keeps the camera of the last
  // valid cut.
  EXPECT_EQ(player->GetCameraIndex(), -1);
  EXPECT_EQ(ViewportCamera(), player->GetNode(3));
  agent->End();
  EXPECT_EQ(ViewportCamera(), game()->GetCameraNode(0)) << "the game's camera is given back";
}

// Bars of 10 frames at 12 % of a 480-pixel viewport, opened at 0.5 s and
// closed at 2.0 s, in the colour 0x336699.
TEST_F(RtcPlayer_KTest, BarsGrowOverTheirFramesToTheirHeightAndShrinkBack) {
  RtcRecord r = Scene();
  r.messages = {RtcKey(0.2f, RtcPlayer_K::MSG_BARS_COLOR, 0x336699),
                RtcKey(0.5f, RtcPlayer_K::MSG_BARS_OPEN, (10u << 16) | (12u << 8) | 12u),
                RtcKey(2.0f, RtcPlayer_K::MSG_BARS_CLOSE, 10)};
  Play(r);
  // Stands in for the main renderer during Draw calls alone; Update goes on working with the real
  // one and its viewports.
  RecordingRenderer rec;
  rec.InitViewport(1);
  Renderer_K* main = gData.MainRdr;
  const Viewport_K* vp = &main->viewports[0];
  // The top bar's height in each drawn frame (0: none drawn).
  const auto draws = [&](int frames) {
    std::vector<long> heights;
    gData.MainRdr = &rec;
    for (int i = 0; i < frames; ++i) {
      rec.Clear();
      player->Draw(vp);
      heights.push_back(rec.shadedQuads.empty() ? 0 : std::lround(rec.shadedQuads[0].max.y));
      // Colour and edges are checked on the last frame of a run, and just if bars were drawn in
      // it.
      if (!rec.shadedQuads.empty() && i == frames - 1) {
        EXPECT_EQ(rec.shadedQuads.size(), 2u);
        EXPECT_NEAR(rec.shadedQuads[0].from.r, 0x33 / 255.0f, 1e-6f);
        EXPECT_NEAR(rec.shadedQuads[0].from.b, 0x99 / 255.0f, 1e-6f);
        EXPECT_EQ(rec.shadedQuads[0].from.a, 1.0f) << "opaque at the screen's edge";
        // The second quad is the lower bar, which must reach the bottom line of the viewport.
        EXPECT_EQ(rec.shadedQuads[1].max.y, 480.0f);
        EXPECT_EQ(rec.shadedQuads[1].to.a, 1.0f);
      }
    }
    // Restored before returning, because the tests' other calls read the global renderer.
    gData.MainRdr = main;
    return heights;
  };
  EXPECT_EQ(draws(1), std::vector<long>{0}) << "no bars before they open";
  player->Update(1.0f);
  // 12 % of 480 is 57.6, cut to 57 whole pixels.
  EXPECT_EQ(player->GetTopBar(), 57);
  EXPECT_EQ(player->GetBottomBar(), 57);
  // The bars grow per Draw, not per Update, and the first frame still shows 0. After k frames the
  // height is 57 * k / 10 cut down: 5.7 gives 5 and 28.5 gives 28. After ten it stays at 57.
  EXPECT_EQ(draws(12), (std::vector<long>{0, 5, 11, 17, 22, 28, 34, 39, 45, 51, 57, 57}));
  EXPECT_EQ(player->GetBarFactor(), 1.0f);
  // Takes the clock to 2.5, past the closing key at 2.0. The bars then shrink through the same
  // heights in reverse, starting with one frame at full height.
  player->Update(1.5f);
  EXPECT_EQ(draws(11), (std::vector<long>{57, 51, 45, 39, 34, 28, 22, 17, 11, 5, 0}));
}

TEST_F(RtcPlayer_KTest, BarsTallerThan255PixelsKeepTheirHeight) {
  RtcRecord r = Scene();
  r.messages = {RtcKey(0.5f, RtcPlayer_K::MSG_BARS_OPEN, (1u << 16) | (24u << 8) | 24u)};
  // Set before the opening key is played, as the height is worked out from the viewport: 24 % of
  // 1080 is 259.2, cut to 259, which no longer fits in one byte.
  gData.MainRdr->viewports[0].SetPosAndSize(0, 0, 1920, 1080);
  Play(r);
  player->Update(1.0f);
  EXPECT_EQ(player->GetTopBar(), 259);
}

// Dialogue keyed at 5.0 on the global track and at 4.0 on a node track,
// with two seconds delivered before the start, stepped by 0.25 s.
TEST_F(RtcPlayer_KTest, DialogueArrivesTwoSecondsEarlyAsMessage27AndOnTimeAs25AlsoOnAReplay) {
  RtcRecord r = Scene();
  r.messages = {RtcKey(5.0f, RtcPlayer_K::MSG_DIALOGUE)};
  r.nodeTracks[0].messages = {RtcKey(4.0f, RtcPlayer_K::MSG_DIALOGUE)};
  // Not started yet, because LoadDlg has to set the dialogue clock first.
  Play(r, false);
  // The first round runs to the end; the second shows that a replay delivers the same messages,
  // with nothing left over from before.
  for (int round = 0; round < 2; ++round) {
    agent->events.clear();
    EXPECT_FALSE(player->LoadDlg(agent->GetRtc(), RtcAgent_KHdl(agent->GetHandle()), 2.0f, false));
    // The dialogue clock starts 2 s ahead of the player's, so it meets the key at 5.0 when the
    // player is at 3.0, and the node key at 4.0 at 2.0.
    EXPECT_EQ(player->GetDialogueClock(), 2.0f);
    ASSERT_TRUE(game()->StartRtc(0, 0));
    Run(0.25f);
    const auto early = agent->Of("global", RtcPlayer_K::MSG_DIALOGUE_LOAD);
    const auto onTime = agent->Of("global", RtcPlayer_K::MSG_DIALOGUE);
    const auto nodeEarly = agent->Of("node", RtcPlayer_K::MSG_DIALOGUE_LOAD);
    ASSERT_EQ(early.size(), 1u) << round;
    ASSERT_EQ(onTime.size(), 1u) << round;
    ASSERT_EQ(nodeEarly.size(), 1u) << round;
    // A message comes out at the end of the step that passes its key, so it may be up to one step
    // of 0.25 s late.
    EXPECT_NEAR(early[0].at, 3.0f, 0.26f) << round;
    EXPECT_EQ(early[0].keyTime, 5.0f);
    EXPECT_NEAR(onTime[0].at, 5.0f, 0.26f) << round;
    EXPECT_NEAR(nodeEarly[0].at, 2.0f, 0.26f) << round;
    EXPECT_EQ(nodeEarly[0].node, nullptr) << "the caller words are cleared";
    EXPECT_EQ(agent->Of("end").size(), 1u);
  }
}

TEST_F(RtcPlayer_KTest, CreatedNodesHangUnderTheirParentsAndCharactersPlayTheirAnimation) {
  RtcRecord r = Scene();
  // Names its parent by id and leaves the index at -1, unlike the actor, which uses index 0. Both
  // must end up under the level's node.
  r.nodes.push_back({Id("Start_Base"), Id("PROP"), 0, -1, 0, Id("ACTOR_MODEL"), 0});
  Play(r, false);
  // Bound at the first start.
  ASSERT_TRUE(game()->StartRtc(0, 0));
  ASSERT_EQ(player->GetNbNode(), 5);
  EXPECT_EQ(player->GetNode(0).GetPtr(), startBase) << "the map node is the level's";
  EXPECT_EQ(Actor()->GetParent(), startBase) << "a parent index naming a level node";
  EXPECT_EQ(player->GetNode(1).GetPtr()->GetParent(), root) << "no parent: the world's root";
  EXPECT_EQ(player->GetNode(4).GetPtr()->GetParent(), startBase) << "a parent name";
  EXPECT_FALSE(Actor()->GetFlag() & Node_K::NF_COLLIDABLE);
  EXPECT_EQ(Actor()->GetAgent(), agent->GetHandle()) << "the cut-scene has node tracks";
  EXPECT_TRUE(startBase->GetFlag() & RtcPlayer_K::kNodeInRtc);
  ASSERT_EQ(player->GetNbPlayer(), 1);
  EXPECT_EQ(player->GetPlayer(0)->GetSlot(0).animation.GetPtr(),
            dynamic_cast<Animation_K*>(cm().GetPtr(cm().GetHandleByName(Name_K("ACTOR_ANIM")))));
  agent->End();
  // The mark on the level's own node lasts just as long as the cut-scene plays.
  EXPECT_FALSE(startBase->GetFlag() & RtcPlayer_K::kNodeInRtc);
  // Shut removes what the binding made.
  Node_K* actor = Actor();
  // The actor's pointer is fetched before this call, since Shut empties the node list that Actor()
  // reads.
  agent->Shut();
  EXPECT_EQ(player->GetNbNode(), 0);
  EXPECT_EQ(player->GetNbPlayer(), 0);
  EXPECT_EQ(actor->GetParent(), nullptr);
}

TEST_F(RtcPlayer_KTest, AMapNodeOfAnotherWorldIsOnlyReported) {
  const World_KHdl other(cm().NewObject(Name_K("World_K"), Name_K("OTHER")));
  const Node_KHdl otherRoot(cm().NewObject(Name_K("Node_K"), Name_K("OTHER_ROOT")));
  other.GetPtr()->SetRoot(otherRoot);
  const Node_KHdl stranger(cm().NewObject(Name_K("Node_K"), Name_K("STRANGER")));
  // Hangs the node below the other world's root, so it can be found by name but does not belong to
  // the world the cut-scene plays in.
  otherRoot.GetPtr()->AddSon(stranger, false, true);
  RtcRecord r = Scene();
  r.nodes[0].mapName = Id("STRANGER");
  // Both streams are captured before Play, because the binding prints its report during the start.
  // They are joined afterwards, so the test does not depend on which one is used.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Play(r);
  const std::string said = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("Rtc Object from Map not found"), std::string::npos) << said;
  EXPECT_EQ(player->GetNode(0), stranger) << "the binding keeps the handle found";
  EXPECT_TRUE(player->IsActive()) << "playback goes on";
}

}  // namespace

}  // namespace rtcplayer_ktest
