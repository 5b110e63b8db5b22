#pragma once
// What the demo level's player balances and runs on, under the group node
// "ROPES" (a son of ROOT, at the origin): the balance rope "ROPE1" stretched
// low between the facing sides of Box1 and Box2 (a jump from the ground
// comes down on it), blocked at Box2's end; the beam "BEAM1" along the top
// of the wall Wall1, open at both ends; and two spots the player is put on
// to reach them, "ROPE_START" on the ground under the rope near Box2, and
// "BEAM_START" above the beam's west end, each facing along its rope. Each rope is a straight spline whose
// keyword lines give its kind and settings. The player's clips of the rope,
// beam and ledge states, its tunables for them, and the scripted input of
// the rope run (ROPE.INP) come with them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoTextFile.h"

class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoRopes {

inline constexpr const char* kGroup = "ROPES";
inline constexpr const char* kRope = "ROPE1";
inline constexpr const char* kBeam = "BEAM1";
inline constexpr const char* kRopeStart = "ROPE_START";
inline constexpr const char* kBeamStart = "BEAM_START";
inline constexpr const char* kRopeLines = "EQUILIBRE;RADIUS 3;BLOCKATEND";
inline constexpr const char* kBeamLines = "EQUILIBRE;CANFALL NO;RADIUS 5";
// The rope's ends (on the boxes' facing sides) and the beam's (on the
// wall's top, a little in from its ends).
inline constexpr float kRopeFrom[3] = {-28.96f, 0.9f, 30.0f};
inline constexpr float kRopeTo[3] = {28.96f, 0.9f, 30.0f};
inline constexpr float kBeamFrom[3] = {16.5f, 4.0f, 0.0f};
inline constexpr float kBeamTo[3] = {23.5f, 4.0f, 0.0f};
// The spots, and the yaw (about +Y, from +Z) the player faces there: the
// rope spot faces west along the rope, the beam spot east along the beam.
inline constexpr float kRopeStartAt[3] = {27.0f, 0.0f, 30.0f};
inline constexpr float kRopeStartYaw = -1.5707963f;
inline constexpr float kBeamStartAt[3] = {17.0f, 5.5f, 0.0f};
inline constexpr float kBeamStartYaw = 1.5707963f;

// The player's tunables for them: the beam's and the rope's walking speeds
// (180, 184), the balance's growth, stick gain, near-fall and balancing
// leans (181, 182, 183, 185), and the ledge's hanging offset, landing
// reach and catching ray (212, 213, 214).
inline constexpr int kTunables[] = {180, 181, 182, 183, 184, 185, 212, 213, 214};
inline constexpr float kTunableValues[] = {2.5f, 0.6f, 1.5f, 0.7f, 1.5f, 0.3f, 0.2f, 0.6f, 0.25f};

// The scripted input of the rope run, and the frames it is laid out on:
// idle until the cut-scene has played and the player stands on the rope
// spot, then A pressed and held (the player jumps straight up and comes
// down on the rope), the stick pulled back towards Box2 through the
// camera's heading there (it turns round and walks to the blocked end), let
// go (it waits there until it nearly falls), and A pressed again (it jumps
// off).
inline constexpr const char* kInputFile = "ROPE.INP";
inline constexpr long kJumpFrame = DemoInput::kPlayStart + 197;
inline constexpr long kBackFrame = DemoInput::kPlayStart + 287;
inline constexpr long kStopFrame = DemoInput::kPlayStart + 377;
inline constexpr long kJumpOffFrame = DemoInput::kPlayStart + 527;
inline constexpr long kInputFrames = DemoInput::kPlayStart + 587;
using Frame = DemoTextFile::Pad;
Frame At(long frame);

// Adds the ropes and the spots as the sons of the group node, whose record
// (not yet written) takes the first of them as its head son.
void AddRopes(BigFileWriter& w, WorldRecord& world, const char* group, NodeRecord& groupRecord);
// The player's clips of the grab, rope and beam states and their rows in
// its animation table (number, name).
void AddRopeAnimations(BigFileWriter& w);
std::vector<std::pair<int32_t, const char*>> AnimationRows();
// The "PutParameter" lines of the tunables for the block at the index.
std::string ParameterLines(int block);
// Writes ROPE.INP under the disc root.
bool WriteInput(const std::string& root, std::string& error);

}  // namespace DemoRopes
