// The demo disc's scene fragments played in-process: the door behind the
// first trigger, the pulsing lamp and the cart riding the path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/animation/AnimFrame_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/Omni_K.h"
#include "engine/scene/Spline_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoFragments.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoLights.h"
#include "tools/demodisc/DemoPaths.h"

namespace demofragmentstest {

namespace {

// The tests load the demo level, switch to a fixed time step and step the main loop by hand,
// comparing nodes, animations and the light with the constants the disc was built from. The door
// test moves the player with a console command and times the swing against the game clock. The
// lamp and cart test leaves the player alone and samples both animations after each frame. Game
// time advances only through the main loop, so a test sees a change only after running frames.
const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoFragmentsTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    for (int f = 0; f < 300 && !Shown(); ++f) _CoreMainLoop();
    const std::string said = testing::internal::GetCapturedStdout();
    // Tells a level that came up from a loop that merely used up its 300 frames.
    ASSERT_TRUE(Shown()) << said;
    world = gData.GameMgr->GetGame(0)->GetWorldPtr();
    ASSERT_NE(world, nullptr);
    EndDemoCutScene();
    // Whole frames of a 60 Hz console, so that seconds pass in few frames.
    gData.FixedFrames = 1.0f;
  }
  // The checks run from the manager to the count to the game, so this can be asked before any of
  // them exists.
  static bool Shown() {
    return gData.GameMgr && gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive();
  }
  Node_K* NodeOf(const char* name) const { return world->GetNodeByName(Name_K(name)).GetPtr(); }
  // Finds the animation through the node it plays on; the tests check the result for null.
  AnimFrame_K* Fragment(const char* nodeName) const {
    return world->GetAnimationOnNode(world->GetNodeByName(Name_K(nodeName)), false).GetPtr();
  }
  void Goto(float x, float y, float z) {
    // Room enough: the command and its space take 16 characters and a float under %g at most 12,
    // so three with two spaces and the terminator need 55.
    char line[96];
    std::snprintf(line, sizeof line, "PlayerGotoCoord %g %g %g", x, y, z);
    ASSERT_TRUE(gData.Cons->InterpCommand(line)) << line;
    // One frame runs at once, so the world has reacted to the new position before the caller
    // looks.
    _CoreMainLoop();
  }
  // Where the node's +z points in the world.
  static Vec3f Facing(Node_K* n) { return n->GetRotInWorld() * Vec3f(0, 0, 1); }

  TempDisc disc;
  World_K* world = nullptr;
};

TEST_F(DemoFragmentsTest, EnteringTheTriggerOpensTheDoorHalfASecondLaterAndItStopsAtAQuarterTurn) {
  Node_K* door = NodeOf(DemoFragments::kDoorNode);
  AnimFrame_K* swing = Fragment(DemoFragments::kDoorNode);
  ASSERT_NE(door, nullptr);
  ASSERT_NE(swing, nullptr);
  EXPECT_FALSE(swing->IsPlaying());
  const float tx = DemoPaths::kTriggerAt[0], tz = DemoPaths::kTriggerAt[2];
  // Starts ten units to the side, then waits ten frames, a sixth of a second, to show that the
  // door does not open by itself.
  Goto(tx - 10, 0, tz);
  for (int i = 0; i < 10; ++i) _CoreMainLoop();
  EXPECT_NEAR(Facing(door).z, 1.0f, 1e-4) << "shut until the trigger is entered";

  Goto(tx, 0, tz);
  // Read after the frame that Goto ran, so it may lag the entry by about 0.017 s, well inside the
  // 0.05 s allowed below.
  const float entered = gData.TotalTime;
  float lastStill = entered;
  // Gives up after 600 frames, ten seconds of game time; the assertion after the loop catches that
  // case.
  for (int f = 0; f < 600 && !(swing->GetFlags() & AnimFrame_K::AF_ENDED); ++f) {
    // Facing z is the cosine of the door's turn, so 1e-5 below 1 is about a quarter of a degree.
    // Sampling before each frame leaves lastStill at the last moment the door was still shut.
    if (std::fabs(Facing(door).z - 1.0f) < 1e-5f) lastStill = gData.TotalTime;
    _CoreMainLoop();
  }
  ASSERT_TRUE(swing->GetFlags() & AnimFrame_K::AF_ENDED);
  EXPECT_NEAR(lastStill - entered, DemoFragments::kDoorDelay, 0.05f) << "the trigger's delay runs first";
  // A few frames past the end show that the door holds its final pose.
  for (int i = 0; i < 5; ++i) _CoreMainLoop();
  const Vec3f open = Facing(door);
  EXPECT_NEAR(open.x, 1.0f, 1e-2) << "a quarter turn about y";
  EXPECT_NEAR(open.z, 0.0f, 1e-2);
  // The door turns about its node's origin, so the node itself must not have moved.
  EXPECT_NEAR(door->GetWorldTranslation().x, DemoFragments::kDoorAt[0], 1e-3);
  // The five extra frames add about 0.08 s to this time, which the 0.2 s tolerance covers.
  EXPECT_NEAR(gData.TotalTime - entered, DemoFragments::kDoorDelay + DemoFragments::kDoorTime, 0.2f);

  // A second visit leaves it open.
  Goto(tx - 10, 0, tz);
  Goto(tx, 0, tz);
  // A swing restarted from the shut pose would bring x back towards 0 here.
  for (int i = 0; i < 30; ++i) _CoreMainLoop();
  EXPECT_NEAR(Facing(door).x, 1.0f, 1e-2);
}

TEST_F(DemoFragmentsTest, TheLampCyclesItsColourAndTheCartRidesThePathFacingAlongIt) {
  Node_K* lampNode = NodeOf(DemoLights::kLamp);
  ASSERT_NE(lampNode, nullptr);
  auto* lamp = dynamic_cast<Omni_K*>(lampNode->GetObject());
  ASSERT_NE(lamp, nullptr);
  AnimFrame_K* pulse = Fragment(DemoLights::kLamp);
  ASSERT_NE(pulse, nullptr);
  EXPECT_TRUE(pulse->IsPlaying()) << "playing from the level's load";

  Node_K* cart = NodeOf(DemoFragments::kCartNode);
  Node_K* path = NodeOf(DemoPaths::kPath);
  ASSERT_NE(cart, nullptr);
  ASSERT_NE(path, nullptr);
  auto* spline = dynamic_cast<Spline_K*>(path->GetObject());
  ASSERT_NE(spline, nullptr);

  // The extremes start at the wrong ends, so samples between 0 and 1 pull them into place.
  float lowest = 1.0f, highest = 0.0f;
  float lastTime = pulse->GetTime();
  bool wrapped = false;
  for (int f = 0; f < 200; ++f) {
    _CoreMainLoop();
    lowest = std::min(lowest, lamp->color.y);
    highest = std::max(highest, lamp->color.y);
    // Time only runs backwards here when the cycle starts over.
    if (pulse->GetTime() < lastTime) wrapped = true;
    lastTime = pulse->GetTime();
    // The first colour component must hold at full while the second one cycles.
    EXPECT_FLOAT_EQ(lamp->color.x, 1.0f);

    // The cart stands on the path, facing where the path goes next.
    AnimFrame_K* ride = Fragment(DemoFragments::kCartNode);
    ASSERT_NE(ride, nullptr);
    // Turns the ride's time into a fraction of the lap: a quarter of the way through the lap gives
    // 0.25.
    const float ratio = ride->GetTime() / DemoFragments::kCartLap;
    Vec3f on, ahead;
    spline->GetValueOnTrack(ratio, on);
    // Clamped to the end of the track: from 0.99 the look-ahead stops at 1.0 instead of reaching
    // 1.01.
    spline->GetValueOnTrack(std::min(ratio + 0.02f, 1.0f), ahead);
    const Vec3f at = cart->GetWorldTranslation();
    EXPECT_NEAR(at.x, on.x, 0.5f) << f;
    EXPECT_NEAR(at.z, on.z, 0.5f) << f;
    Vec3f along = ahead - on;
    along.Normalize();
    // The product of two unit vectors is the cosine of the angle between them, so the cart may
    // stray about 25 degrees from the path's direction.
    EXPECT_GT(Facing(cart) * along, 0.9f) << f;
  }
  EXPECT_TRUE(wrapped) << "the lamp's cycle loops";
  // The colour is sampled once per frame and may miss the exact turning point, hence the
  // tolerance.
  EXPECT_NEAR(lowest, DemoFragments::kLampLow[1], 0.05f);
  EXPECT_NEAR(highest, 1.0f, 0.05f);
}

}  // namespace

}  // namespace demofragmentstest
