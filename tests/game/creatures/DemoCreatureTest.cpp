// The demo disc's creature played in-process: CREATURE01, standing on the
// ground slab, given a test agent and the game's creature mover made by
// name, runs 60 frames of the program's main loop. Its first pass leaves
// INVALIDSTATE for INIT, which hands over to WAIT in the same frame, where
// it stays; hidden, it holds no speed; the frame's events are cleared but
// the lasting ones. Turned toward a point, it turns at its turn speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/GlDemoFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoCreatures.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMovers.h"
#include "tools/demodisc/DemoTexts.h"

namespace democreaturetest {

namespace {


class DemoCreatureTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartDemo();
    RunUntilShown();
    game = gData.GameMgr->GetGame(0);
    ASSERT_TRUE(game->IsActive()) << said;
    RegisterCreatureMoverKit(*gData.ClassMgr);
  }

  // Gives the creature a test agent and a creature mover, running with the
  // game; null when either cannot be made.
  CreaturesMove_G* Adopt(Node_K* node, const char* moverClass = "CreaturesMove_G") {
    if (!game->CreateAgentForNode(node, Name_K("CreatureToy_G"))) return nullptr;
    auto* agent = dynamic_cast<CreatureToy_G*>(node->GetAgent().GetPtr());
    auto* m = dynamic_cast<CreaturesMove_G*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject(Name_K(moverClass))));
    if (!agent || !m) return nullptr;
    Node_KHdl h = node->GetNodeHdl();
    m->SetNodeObject(h, 0);
    agent->Adopt(m);
    // Registered with the game once it has its mover, which it declares: the
    // game's mover loop moves and collides it, and it goes with the game.
    Game_KHdl self(game->GetHandle());
    agent->RegisterWithGame(self);
    // Kept running out of the camera's sight: the engine's clipper would
    // suspend it, the creature manager that decides for creatures not running
    // here.
    agent->classFlags |= 0x20000;
    m->Activate();
    return m;
  }

  Game_K* game = nullptr;
};

TEST_F(DemoCreatureTest, TheCreatureGoesThroughInitToWaitAndStaysThereStandingOnTheSlab) {
  Node_K* node = game->GetWorldPtr()->GetNodeByName(Name_K(DemoCreatures::kCreature)).GetPtr();
  ASSERT_NE(node, nullptr);
  const Vec3f at = node->GetWorldTranslation();
  EXPECT_EQ(at, Vec3f(DemoCreatures::kCreatureAt[0], DemoCreatures::kCreatureAt[1], DemoCreatures::kCreatureAt[2]));
  CreaturesMove_G* m = Adopt(node);
  ASSERT_NE(m, nullptr);

  std::string trace;
  for (int f = 0; f < 60; ++f) {
    _CoreMainLoop();
    const std::string s = g_StateInfos[m->currentState].name;
    if (trace.empty() || trace.substr(trace.size() - s.size()) != s) trace += (trace.empty() ? "" : " ") + s;
  }
  EXPECT_EQ(m->agentPtr, node->GetAgent().GetPtr());
  EXPECT_EQ(m->currentState, WAIT);
  EXPECT_EQ(m->lastRunState, WAIT);
  // Before its first collision pass it has no ground: it falls for a frame
  // and lands where it stands.
  EXPECT_TRUE(trace == "WAIT" || trace == "FALL WAIT") << trace;
  EXPECT_GT(m->timeInState, 0.0f) << "60 frames in WAIT";
  EXPECT_GT(m->timeSinceState[INIT], 0.0f) << "INIT lasts one pass";
  EXPECT_EQ(m->timeSinceState[WAIT], 0.0f);
  EXPECT_EQ(m->framePos, at);
  EXPECT_EQ(node->GetWorldTranslation(), at) << "it stands where the disc put it";
  std::printf("%s: %s\n", DemoCreatures::kCreature, g_StateInfos[m->currentState].name);

  // The main player's camera, through the creature's game.
  RecordingGameServices_G answers;
  answers.mainViewport = 0;
  const Node_K* camera = game->GetCameraNode(0).GetPtr();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(m->GetCameraPosition(), camera->GetWorldTranslation());
  answers.mainViewport = 4;
  EXPECT_EQ(m->GetCameraPosition(), VEC3F_NULL) << "a viewport beyond the game's list";
  answers.mainViewport = -1;
  EXPECT_EQ(m->GetCameraPosition(), VEC3F_NULL) << "no main player";

  m->eventFlags = ~0ull;
  m->SetTotalSpeed(Vec3f(1, 0, 1));
  _CoreMainLoop();
  EXPECT_EQ(m->eventFlags, 0x59E21ull | (static_cast<uint64_t>(~0xA0u) << 32));

  node->Hide(false);
  m->SetTotalSpeed(Vec3f(1, 0, 1));
  const float t = m->timeInState;
  _CoreMainLoop();
  EXPECT_EQ(m->GetSpeed(), VEC3F_NULL) << "no speed while hidden";
  EXPECT_EQ(m->timeInState, t) << "no state ran";
}

TEST_F(DemoCreatureTest, HeldAboveTheSlabTheProbeMeasuresItsHeightAndItsGroundLapses) {
  Node_K* node = game->GetWorldPtr()->GetNodeByName(Name_K(DemoCreatures::kCreature)).GetPtr();
  ASSERT_NE(node, nullptr);
  const Vec3f at = node->GetWorldTranslation();
  CreaturesMove_G* m = Adopt(node);
  ASSERT_NE(m, nullptr);
  const Vec3f above = at + Vec3f(0, 1, 0);
  m->SetMyPos(above, false, false, false);
  _CoreMainLoop();
  EXPECT_EQ(m->groundedRecently, 1) << "just off the ground";
  // Held there, shaking a little so that it is not a resting creature (whose
  // timers stop), until half a second has passed off the ground (the frames
  // take the real time).
  for (int f = 0; f < 5000 && m->airTime <= 0.5f; ++f) {
    m->SetMyPos(above + Vec3f(0.01f * (f % 2), 0, 0), false, false, false);
    _CoreMainLoop();
  }
  EXPECT_NEAR(m->heightAboveGround, 1.0f, 1e-3f);
  EXPECT_EQ(m->groundProbeHit, 1);
  EXPECT_GT(m->airTime, 0.5f);
  EXPECT_EQ(m->groundedRecently, 0) << "more than half a second in the air";
  std::printf("%s: %.2f above the ground\n", DemoCreatures::kCreature, m->heightAboveGround);

  // Back on the slab, the engine's contact stands for the probe.
  m->SetMyPos(at, false, false, false);
  for (int f = 0; f < 3; ++f) _CoreMainLoop();
  EXPECT_TRUE(m->HasFlag(MoverHigh(0x800)));
  EXPECT_EQ(m->heightAboveGround, 0.0f);
}

TEST_F(DemoCreatureTest, LetGoAboveTheSlabItFallsUnderItsGravityAndLands) {
  Node_K* node = game->GetWorldPtr()->GetNodeByName(Name_K(DemoCreatures::kCreature)).GetPtr();
  ASSERT_NE(node, nullptr);
  const Vec3f at = node->GetWorldTranslation();
  CreaturesMove_G* m = Adopt(node);
  ASSERT_NE(m, nullptr);
  // The test's agent reads the table from its start: its tunable 103 is the
  // running gravity the disc gives CREATURE01's block.
  TunableScope tunables;
  tunables.Set(103, DemoTexts::kCreatureGravity);
  const float fixed = gData.FixedFrames;
  gData.FixedFrames = 1.0f;
  for (int f = 0; f < 3; ++f) _CoreMainLoop();
  ASSERT_EQ(m->currentState, WAIT);
  const float g = CreatureGameServices_G::Get().GetRunningGravity(*m->agentPtr);
  EXPECT_EQ(g, DemoTexts::kCreatureGravity);

  // Let go 1.0 above the slab: the air integrator the fall runs each frame
  // pulls it down at its gravity until the slab stops it.
  m->SetMyPos(at + Vec3f(0, 1, 0), false, false, false);
  m->SetTotalSpeed(VEC3F_NULL);
  float t = 0.0f, lowestVy = 0.0f;
  std::string trace;
  for (int f = 0; f < 300; ++f) {
    _CoreMainLoop();
    const std::string s = g_StateInfos[m->currentState].name;
    if (trace.empty() || trace.substr(trace.size() - s.size()) != s) trace += (trace.empty() ? "" : " ") + s;
    lowestVy = std::min(lowestVy, m->totalSpeed.y);
    if (m->currentState != FALL && trace != "WAIT") break;
    t += 1.0f / 60.0f;
  }
  EXPECT_EQ(trace.substr(0, 9), "WAIT FALL") << trace;
  EXPECT_NE(m->currentState, FALL) << "landed within 5 s: " << trace;
  // 1.0 = g t^2 / 2, to a few frames (the first pass of the fall and the
  // landing's own frame).
  EXPECT_NEAR(t, std::sqrt(2.0f / g), 4.0f / 60.0f) << trace;
  EXPECT_NEAR(lowestVy, -std::min(g * std::sqrt(2.0f / g), 10.0f), 0.15f * g);
  EXPECT_NEAR(node->GetWorldTranslation().y, at.y, 1e-2f) << "back on the slab";
  std::printf("%s: fell 1.0 in %.2f s under gravity %.2f (%s)\n", DemoCreatures::kCreature, t, g, trace.c_str());
  gData.FixedFrames = fixed;
}

TEST_F(DemoCreatureTest, TurnedTowardAPointItTurnsAtMostItsTurnSpeedAFrameAndReadsTheSlabsGroundKind) {
  Node_K* node = game->GetWorldPtr()->GetNodeByName(Name_K(DemoCreatures::kCreature)).GetPtr();
  ASSERT_NE(node, nullptr);
  CreaturesMove_G* m = Adopt(node);
  ASSERT_NE(m, nullptr);
  for (int f = 0; f < 3; ++f) _CoreMainLoop();
  const uint32_t kind = (static_cast<uint32_t>(m->groundFlags) >> 22) & 0xF;
  EXPECT_EQ(kind, DemoMovers::kSlabGroundKind) << "from the slab's surface flags";
  EXPECT_EQ(m->groundHitNode.GetPtr(), game->GetWorldPtr()->GetNodeByName(Name_K(DemoMovers::kSlab)).GetPtr());
  std::printf("%s: ground kind %u\n", DemoCreatures::kCreature, kind);

  // A point behind it and to its left: half a turn and more to make.
  const auto yaw = [&] {
    const Vec3f f = node->GetRotInWorld() * VEC3F_FRONT;
    return std::atan2(f.x, f.z);
  };
  const Vec3f at = node->GetWorldTranslation();
  const float target = 2.5f;
  m->SetPositionToFace(at + Vec3f(std::sin(target), 0, std::cos(target)) * 5.0f);
  float last = yaw();
  int steps = 0;
  constexpr float kYawEstimate = 5e-3f;
  for (int f = 0; f < 600 && m->faceTargetValid; ++f) {
    // A frame may hold more than one step of the game: the time its steps
    // took is what the creature's clock since it left INIT gained (the
    // watched direction's timer starts again every quarter of a second).
    const float before = m->timeSinceState[INIT];
    _CoreMainLoop();
    const float now = yaw();
    // The heading is read back through the engine's arc cosine estimate.
    EXPECT_LE(std::fabs(now - last), (m->timeSinceState[INIT] - before) * m->turnSpeed + kYawEstimate)
        << "frame " << f;
    EXPECT_GE(now, last - kYawEstimate) << "always the short way round";
    last = now;
    ++steps;
  }
  EXPECT_EQ(m->faceTargetValid, 0) << "faced within 600 frames";
  EXPECT_NEAR(yaw(), target, 1e-2f);
  EXPECT_GT(steps, 1) << "more than one frame's turn";
  ExpectVecNear(node->GetWorldTranslation(), at, "it turned where it stood", 1e-3f);
  std::printf("%s: faced the point in %d frames\n", DemoCreatures::kCreature, steps);
}

TEST_F(DemoCreatureTest, AComputerCreatureWalksAndRunsWhereItsRunForcePointsAndStopsWhenItIsReleased) {
  Node_K* node = game->GetWorldPtr()->GetNodeByName(Name_K(DemoCreatures::kCreature)).GetPtr();
  ASSERT_NE(node, nullptr);
  // Its command source is the test's: the movement direction ramps from 0
  // to 1 eastward over a second, is held a second, then released.
  auto* m = dynamic_cast<RecordingCreatureMove_G*>(Adopt(node, "RecordingCreatureMove_G"));
  ASSERT_NE(m, nullptr);
  const Vec3f start = node->GetWorldTranslation();
  float t = 0.0f;
  std::string trace;
  for (int f = 0; f < 5000 && t < 4.0f; ++f) {
    const float ramp = t < 1.0f ? t : (t < 2.0f ? 1.0f : 0.0f);
    m->fedMoveDir = Vec3f(ramp, 0, 0);
    _CoreMainLoop();
    t += m->lastTimeStep;
    const std::string s = g_StateInfos[m->currentState].name;
    if (trace.size() < s.size() || trace.substr(trace.size() - s.size()) != s) trace += (trace.empty() ? "" : " ") + s;
  }
  std::printf("%s: %s\n", DemoCreatures::kCreature, trace.c_str());
  // A computer creature's run force eases off in a second: it has long left
  // RUN when it comes to a stop, so it stops without the run's end.
  EXPECT_NE(trace.find("WAIT WALK RUN WALK WAIT"), std::string::npos) << trace;
  EXPECT_EQ(m->currentState, WAIT);
  const Vec3f moved = node->GetWorldTranslation() - start;
  EXPECT_GT(moved.x, 1.5f) << "it went east";
  EXPECT_NEAR(moved.y, 0.0f, 0.05f) << "on the slab";
  EXPECT_NEAR(moved.z, 0.0f, 0.05f);
  const Vec3f f = node->GetRotInWorld() * VEC3F_FRONT;
  EXPECT_GT(f.x, 0.9f) << "facing where it went";
  std::printf("%s: went %.2f east\n", DemoCreatures::kCreature, moved.x);
}

}  // namespace

}  // namespace democreaturetest
