#pragma once
// The demo level's supports, under the group node "SUPPORTS" (a son of ROOT
// at the origin): the jump point "JumpPoint1" over the pond (a node whose
// line says "POINTJUMP"); the compression pad "Bumper1" and the catapult
// "Catapult1" east of Box2, boxes whose object "IT_Bumper" gives them the
// pads' agent, the catapult's son "DESTINATION" on Box2's top; the pole
// "Pole1", a straight spline saying "POLE" between Box1 and Wall1; and the
// walking ball "Ball1", a box whose object "IT_BallWalk_G" gives it the
// ball's agent and mover, radius 0.5; and the dash run's spot
// "CATAPULT_START" east of the catapult. The player's tunables of the pads,
// the pole, the dash and the ball come with them.
#include <cstdint>
#include <ostream>
#include <string>

#include "tools/demodisc/DemoInput.h"

class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoSupports {

inline constexpr const char* kGroup = "SUPPORTS";
inline constexpr const char* kJumpPoint = "JumpPoint1";
inline constexpr const char* kBumper = "Bumper1";
inline constexpr const char* kCatapult = "Catapult1";
inline constexpr const char* kDestination = "DESTINATION";
inline constexpr const char* kPole = "Pole1";
inline constexpr const char* kBall = "Ball1";
inline constexpr const char* kBumperLines = "BUMPER_COMPRESSION";
inline constexpr const char* kCatapultLines = "BUMPER_CATAPULTE;HEIGHT_EJECTION 3;COEF_SPEED_EJECTION 1.5";
inline constexpr const char* kPoleLines = "POLE";
inline constexpr const char* kBallLines = "RADIUS 50";

// Where they stand: the jump point 2 above the pond's middle; the pads'
// centres (their tops kPadTop above the slab); the catapult's destination
// on Box2's top; the pole's ends, 2.2 above the slab; the ball's centre.
inline constexpr float kJumpPointAt[3] = {-37.0f, 2.0f, -82.0f};
inline constexpr float kBumperAt[3] = {45.0f, 0.0f, 20.0f};
inline constexpr float kCatapultAt[3] = {45.0f, 0.0f, 30.0f};
inline constexpr float kPadHalf = 1.0f;
inline constexpr float kPadTop = 0.1f;
inline constexpr float kDestinationAt[3] = {30.0f, 2.05f, 30.0f};
inline constexpr float kPoleFrom[3] = {-6.0f, 2.2f, 15.0f};
inline constexpr float kPoleTo[3] = {-4.0f, 2.2f, 15.0f};
inline constexpr float kBallAt[3] = {45.0f, 0.5f, 45.0f};
inline constexpr float kBallRadius = 0.5f;

// The player's tunables: the pads' throw (16 to 18), the jump off the pole
// (34 to 36), the drop under the pole (210) and the dash's speed share (109).
struct Tunable {
  int n;
  float value;
};
inline constexpr Tunable kTunables[] = {{16, 1.5f}, {17, 4.0f}, {18, 1.5f}, {34, 1.0f}, {35, 3.0f},
                                        {36, 1.2f}, {210, 1.0f}, {109, 1.6f}};
void AddTunables(std::ostream& script, int block);

// The supports under the group (the node kGroup at the origin).
void AddNodes(BigFileWriter& writer, WorldRecord& world, const char* group, NodeRecord& groupRecord);

// The dash run: its scripted input (DASH.INP, the line format of DEMO.INP)
// and its script (DASH.TSC, run from the cut-scene's end, one "DeltaTime"
// line a frame pacing it). The input idles until the cut-scene has played,
// holds Z with the stick pushed forward for kDashFrames frames and lets go;
// the script then puts the player on "CATAPULT_START", east of the
// catapult, where the stick walks it west onto the pad for kWalkFrames
// frames and lets go; A pressed there links it to the catapult, which
// throws it onto Box2; the script writes a "ScreenShot" at the throw's
// apex. The input's frames count from the start, the script's from
// kScriptStart.
inline constexpr const char* kDashInput = "DASH.INP";
inline constexpr const char* kDashScript = "DASH.TSC";
inline constexpr const char* kCatapultStart = "CATAPULT_START";
inline constexpr float kCatapultStartAt[3] = {47.0f, 0.0f, 30.0f};
inline constexpr long kDashFrom = DemoInput::kPlayStart + 40;
inline constexpr long kDashFrames = 90;
// The frame at which the script's first line runs on the fixed-frame run:
// the "Source" line runs at DemoInput::kPlayStart, the script's first line
// a few frames later.
inline constexpr long kScriptStart = DemoInput::kPlayStart + 4;
// The script's frame of the put, then the input's walk and press.
inline constexpr long kPutAt = 150;
inline constexpr long kWalkFrom = kScriptStart + kPutAt + 20;
inline constexpr long kWalkFrames = 60;
inline constexpr long kUseFrom = kWalkFrom + kWalkFrames + 40;
inline constexpr long kUseFrames = 10;
inline constexpr long kInputFrames = kUseFrom + 240;
// The stick (x, y) that walks the player west there, pushed forward: the
// camera of the level's east strip looks west.
inline constexpr float kWalkStick[2] = {0.0f, 0.6f};
// The script's frame of the shot: the throw's apex, 99 frames after the
// press.
inline constexpr long kShotAt = kUseFrom - kScriptStart + 99;
bool WriteInput(const std::string& root, std::string& error);

}  // namespace DemoSupports
