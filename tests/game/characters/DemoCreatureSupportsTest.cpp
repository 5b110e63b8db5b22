// The demo disc's supports played in-process: the start-up runs without its
// cut-scene, then PLAYER01 is put by each support with the fake Remote 0
// steering it. The level holds the jump point, the two pads (the catapult
// with its destination), the pole and the ball. The hero dashes with Z held
// and the stick pushed; standing on the catapult, A links it to the pad,
// whose throw passes through its destination and comes down there on
// Box2's top; put on the jump point it hops on, stands there and jumps off;
// jumping just above the ball it lands on it and rides it, the ball rolling
// under it. The hand-over to the jump point is not built yet: the test
// makes it as the rat movement would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DemoDiscCopy.h"
#include "engine/program/Console_K.h"
#include "engine/program/DebugCommands_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "game/characters/PlayerMove_G.h"
#include "game/characters/Player_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/BumperStates.h"
#include "game/creatures/PointJumpStates.h"
#include "game/objects/agents/IT_BallWalk_G.h"
#include "game/objects/agents/IT_Bumper.h"
#include "game/objects/services/ObjPointJump_G.h"
#include "game/objects/services/PointJump_G.h"
#include "game/objects/services/Ropes_G.h"
#include "host/input/Input.h"
#include "host/os/Options.h"
#include "tests/support/DemoPlayFixture.h"
#include "tests/support/FakeInput.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoSupports.h"

namespace democreaturesupportstest {

namespace {

namespace S = DemoSupports;
const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

Vec3f V(const float (&a)[3]) { return Vec3f(a[0], a[1], a[2]); }
// Box2's top: its centre 1 above the slab, its half side 1.8 / sqrt 3.
const float kBox2Top = 1.0f + 1.8f / std::sqrt(3.0f);

class DemoCreatureSupports : public DemoPlayFixture {
 protected:
  static Node_K* Named(const char* name) {
    World_K* world = Game() ? Game()->GetWorldPtr() : nullptr;
    if (!world) return nullptr;
    Node_KHdl h = world->GetRoot().GetPtr()->FindNodeByName(Name_K(name));
    return h.GetPtr();
  }
  void Hold(uint32_t held, float stickY = 0.0f) {
    host::input::Sample& one = remotes.One(0);
    one.held = held;
    one.stick[0] = 0.0f;
    one.stick[1] = stickY;
    one.pointerValid = false;
  }
  // Stands the player at the spot, at rest.
  void PutAt(const Vec3f& at) {
    m->SetMyPos(at, true, true, true);
    m->SetTotalSpeed(VEC3F_NULL);
    m->ForceCurrentState(WAIT);
  }
  // Runs frames, keeping the chain of states (each once in a row).
  void Frames(long n, std::string& trace) {
    for (long i = 0; i < n; ++i) {
      _CoreMainLoop();
      if (trace.empty()) last_ = INVALIDSTATE;
      if (m->currentState == last_) continue;
      last_ = m->currentState;
      trace += (trace.empty() ? "" : " ") + std::string(g_StateInfos[last_].name);
    }
  }
  Vec3f Pos() const { return m->NodePtr()->GetWorldTranslation(); }

  MOVE_STATES last_ = INVALIDSTATE;
};

TEST_F(DemoCreatureSupports, TheLevelHoldsTheJumpPointThePadsThePoleAndTheBall) {
  ScriptManager_G* sm = Sm();
  ASSERT_NE(sm, nullptr);
  auto* points = dynamic_cast<PointJump_G*>(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kPointJumps)));
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->GetCount(), 1);
  Vec3f at;
  ASSERT_TRUE(points->Get(0)->GetPos(&at));
  EXPECT_EQ(at, V(S::kJumpPointAt));

  auto* pad = dynamic_cast<IT_Bumper*>(Named(S::kBumper)->GetAgent().GetPtr());
  auto* catapult = dynamic_cast<IT_Bumper*>(Named(S::kCatapult)->GetAgent().GetPtr());
  ASSERT_TRUE(pad && catapult);
  EXPECT_EQ(pad->kind, CreatureBumper_G::COMPRESSION);
  EXPECT_EQ(catapult->kind, CreatureBumper_G::CATAPULTE);
  EXPECT_EQ(catapult->heightEjection, 3.0f);
  ASSERT_TRUE(catapult->GetDestinationPos(at));
  EXPECT_NEAR((at - V(S::kDestinationAt)).GetNorm(), 0.0f, 1e-4f);

  auto* ropes = dynamic_cast<Ropes_G*>(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kRopes)));
  ASSERT_NE(ropes, nullptr);
  const Vec3f mid = (V(S::kPoleFrom) + V(S::kPoleTo)) * 0.5f;
  EXPECT_NE(ropes->GetNearestRopeFromPos(mid, nullptr, 0.2f, POLE, nullptr, false), nullptr);
  EXPECT_EQ(IT_BallWalk_G::GetAgentCount(), 1);
}

TEST_F(DemoCreatureSupports, Player01DashesAndTheCatapultThrowsItOntoItsDestinationOnBox2) {
  // The dash: Z held with the stick pushed, then let go.
  std::string dash;
  PutAt(Vec3f(60.0f, 0.0f, -40.0f));
  Hold(host::input::kZ, 1.0f);
  Frames(60, dash);
  Hold(0);
  Frames(40, dash);
  std::printf("PLAYER01 dash: %s\n", dash.c_str());
  EXPECT_NE(dash.find("DASH"), std::string::npos) << dash;
  EXPECT_EQ(dash.substr(dash.size() - 4), "WAIT") << dash;

  // On the catapult, A pressed (the use button, JUMP too): the rat movement
  // sees the pad before the wait would jump, links the player and the pad
  // throws it onto Box2, where it lands on the destination.
  PutAt(V(S::kCatapultAt) + Vec3f(0, S::kPadTop + 0.02f, 0));
  std::string trace;
  Frames(20, trace);
  ASSERT_EQ(m->currentState, WAIT) << "standing on the catapult: " << trace;
  trace.clear();
  Hold(host::input::kA);
  float apex = -1e9f, nearest = 1e9f;
  const auto landed = [&trace] { return trace.find("BUMPERSJUMP WAIT") != std::string::npos; };
  for (int i = 0; i < 400 && !landed(); ++i) {
    if (i == 10) Hold(0);
    Frames(1, trace);
    apex = std::max(apex, Pos().y);
    nearest = std::min(nearest, (Pos() - V(S::kDestinationAt)).GetNorm());
  }
  const Vec3f end = Pos();
  std::printf("PLAYER01 catapult: %s; landed at (%.2f %.2f %.2f), apex %.2f\n", trace.c_str(), end.x, end.y, end.z,
              apex);
  // No jump from the wait; without its clips the pad ejects within the
  // frame it is left.
  EXPECT_EQ(trace, "WAIT BUMPERSLINK BUMPERSJUMP WAIT");
  EXPECT_GT(apex, S::kDestinationAt[1] + 1.0f) << "over Box2";
  EXPECT_LT(nearest, 0.3f) << "the throw passes through its destination";
  // Box2 stops the fall: the player stands on its top, within 0.3 of the
  // destination (which lies 0.01 above it).
  EXPECT_NEAR(end.y, kBox2Top, 0.05f) << "on Box2's top";
  EXPECT_LT((end - V(S::kDestinationAt)).GetNorm(), 0.3f) << "landed at the destination";
}

TEST_F(DemoCreatureSupports, Player01PerchesOnTheJumpPointAndRidesTheBall) {
  ScriptManager_G* sm = Sm();
  auto* points = dynamic_cast<PointJump_G*>(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kPointJumps)));
  ASSERT_TRUE(points && points->GetCount() == 1);
  std::string trace;
  PutAt(V(S::kJumpPointAt) + Vec3f(-1.0f, 0.5f, 0.0f));
  PST_TOOLS_HopOntoPointJump(m, points->Get(0));
  Frames(90, trace);
  // The landing has no clip: it is over within its first frame.
  EXPECT_NE(trace.find("LANDPOINTJUMPJUMP WAITPOINTJUMP"), std::string::npos) << trace;
  EXPECT_NEAR((Pos() - V(S::kJumpPointAt)).GetNorm(), 0.0f, 0.05f) << "on the perch";
  Hold(host::input::kA);
  Frames(2, trace);
  Hold(0);
  Frames(120, trace);
  std::printf("PLAYER01 jump point: %s\n", trace.c_str());
  EXPECT_NE(trace.find("WAITPOINTJUMP JUMP"), std::string::npos) << trace;
  EXPECT_EQ(m->currentPointJump, nullptr);
  // The perch stands over the pool's water: the jump ends in it, splashing
  // until the player drowns and comes back; the ball waits for that.
  for (long i = 0; i < 1200 && (m->currentState != WAIT || trace.find("CHECKPOINT") == std::string::npos); ++i)
    Frames(1, trace);
  EXPECT_NE(trace.find("IMPACTWATER"), std::string::npos) << trace;

  // Jumping just above the ball: the hop, the landing, the ride.
  trace.clear();
  PutAt(V(S::kBallAt) + Vec3f(0, S::kBallRadius + 0.3f, 0));
  m->ForceCurrentState(JUMP);
  Frames(120, trace);
  std::printf("PLAYER01 ball: %s\n", trace.c_str());
  EXPECT_NE(trace.find("LANDBALL LANDBALLEND BALLWALKING"), std::string::npos) << trace;
  EXPECT_NEAR(Pos().y, S::kBallAt[1] + S::kBallRadius, 0.1f) << "on the ball's top";
  // Pushed, the ball rolls under it.
  const Vec3f before = Named(S::kBall)->GetWorldTranslation();
  Hold(0, 1.0f);
  Frames(60, trace);
  EXPECT_GT((Named(S::kBall)->GetWorldTranslation() - before).GetNorm(), 0.3f) << "the ball rolled";
  EXPECT_EQ(m->currentState, BALLWALKING);
}

// The dash run as scripts/tour plays it: the whole start-up with its videos,
// DASH.INP on Remote 0 and DASH.TSC run once the cut-scene is over. The
// player dashes, is put east of the catapult, walks onto it, is linked by
// A, thrown and lands on Box2's top; the script's shot comes at the throw's
// apex.
class DemoDashRun : public GameLayerFixture {
 protected:
  void SetUp() override {
    GameLayerFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    saved_ = host::GetOptions();
    host::Options o = saved_;
    o.input = disc.Root() + "/" + S::kDashInput;
    o.exec = {std::string("Source ") + S::kDashScript};
    host::SetOptions(o);
    gData.PlatformFlags = 0;
    GetGameLayer().GetFlagsFromGame();
    playVideos = true;
    Start();
    gData.FixedFrames = 1.0f;
  }
  void TearDown() override {
    host::SetOptions(saved_);
    GameLayerFixture::TearDown();
  }
  static Player_G* Player() {
    Game_K* game = gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr;
    return game ? dynamic_cast<Player_G*>(game->GetPlayer(0).GetPtr()) : nullptr;
  }
  TempDisc disc;
  host::Options saved_;
};

TEST_F(DemoDashRun, ThePlayerDashesWalksOntoTheCatapultAndLandsOnBox2WithTheShotAtTheApex) {
  testing::internal::CaptureStdout();
  ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  const int32_t shots = ScreenShotCounter;
  float apex = -1e9f, shotY = -1e9f;
  long apexFrame = -1, shotFrame = -1;
  Vec3f end = VEC3F_NULL;
  for (long f = 0; f < S::kInputFrames; ++f) {
    _CoreMainLoop();
    Player_G* p = Player();
    if (!p || !p->GetNode().GetPtr()) continue;
    end = p->GetNode().GetPtr()->GetWorldTranslation();
    if (f > S::kUseFrom && end.y > apex) {
      apex = end.y;
      apexFrame = f;
    }
    if (shotFrame < 0 && ScreenShotCounter > shots) {
      shotFrame = f;
      shotY = end.y;
    }
  }
  const std::string said = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines;
  std::istringstream in(said.substr(std::min(said.find("RtcScript: 7 End"), said.size())));
  const std::string prefix = "Player PLAYER01: ";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  const std::vector<std::string> want = {"WAIT -> DASH", "DASH -> WALK", "WALK -> WAIT",
                                         "WAIT -> WALK", "WALK -> WAIT", "WAIT -> BUMPERSLINK",
                                         "BUMPERSLINK -> BUMPERSJUMP", "landed (message 235)", "BUMPERSJUMP -> WAIT"};
  EXPECT_EQ(lines, want) << said;
  EXPECT_NEAR(end.y, kBox2Top, 0.05f) << "on Box2's top";
  EXPECT_LT((end - V(S::kDestinationAt)).GetNorm(), 0.3f) << "at the destination";
  // The shot: once, within two frames of the apex, the player near its top.
  EXPECT_EQ(ScreenShotCounter, shots + 1);
  EXPECT_NEAR(shotFrame, apexFrame, 2) << "apex " << apex << " at frame " << apexFrame;
  EXPECT_NEAR(shotY, apex, 0.05f);
}

}  // namespace

}  // namespace democreaturesupportstest
