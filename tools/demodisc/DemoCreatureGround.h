#pragma once
// The demo level's special grounds and the run that shows them: slide ground
// (kind 1) on the hill's north-east side, whose patches take the slide
// material "MAT_SLIDE"; a skid patch (kind 5) and a sticky patch (kind 6),
// boxes just above the slab in the level's north-east; a climbable face
// (kind 4) on Wall1's -z side, a box within the wall met by the creatures'
// rays but not by their bodies, under a cap they stand on at the top. The
// nodes hang under "GroundKinds", a son of ROOT at the origin, with the
// places the run puts the player at. The player's block gets the slide's,
// skid's and sticky walk's tunables and the clips of their states.
//
// The run: GROUND.TSC, started once the cut-scene is over, puts the player
// on each ground in turn (its "DeltaTime" lines, one a frame, pace it), and
// GROUND.INP (the line format of DEMO.INP) plays what the player does there:
// it slides down the hill and off its edge, skids and skid-jumps, wades and
// fails a jump, then climbs the wall and gets up on its top.
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoTextFile.h"

class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoCreatureGround {

inline constexpr const char* kParent = "GroundKinds";
// The hill's patches of slide ground: its columns and rows 2 and 3, x and z
// from -70 to -50, north of its step.
bool IsSlidePatch(int px, int pz);
inline constexpr const char* kSlideMaterial = "MAT_SLIDE";
inline constexpr const char* kSlideAnim = "SLIDE_ANIM";
// The hill's own flags (those of the system's default material) with ground
// kind 1.
inline constexpr uint32_t kSlideFlags = 0x7 | (1u << 22);

inline constexpr const char* kSkidPatch = "SkidPatch";
inline constexpr const char* kStickyPatch = "StickyPatch";
// The patches' centres on the slab and their half sides; their tops stand
// kPatchTop above it.
inline constexpr float kSkidAt[3] = {60.0f, 0.0f, 62.0f};
inline constexpr float kSkidHalf = 8.0f;
inline constexpr float kStickyAt[3] = {80.0f, 0.0f, 62.0f};
inline constexpr float kStickyHalf = 6.0f;
inline constexpr float kPatchTop = 0.02f;
inline constexpr uint32_t kSkidFlags = 0x2 | (5u << 22);
inline constexpr uint32_t kStickyFlags = 0x2 | (6u << 22);

// Wall1's climbable face: x 16 to 24, y 0 to 4, z -0.5 to -0.3; met by the
// creatures' rays (surface bit 0x8) and not by their bodies (no bit 0x2).
inline constexpr const char* kClimbFace = "Wall1_Face";
inline constexpr float kFaceAt[3] = {20.0f, 2.0f, -0.4f};
inline constexpr float kFaceHalf[3] = {4.0f, 2.0f, 0.1f};
inline constexpr uint32_t kFaceFlags = 0x8 | (4u << 22);
// The cap on the face's top, ground for the bodies.
inline constexpr float kCapHalfHeight = 0.05f;
inline constexpr uint32_t kCapFlags = 0x2;

// Where the run puts the player: on the slope, on each patch, and facing the
// wall 0.15 off its face.
inline constexpr const char* kSlideStart = "GroundSlideStart";
inline constexpr const char* kSkidStart = "GroundSkidStart";
inline constexpr const char* kStickyStart = "GroundStickyStart";
inline constexpr const char* kClimbStart = "GroundClimbStart";
inline constexpr float kSlideStartXZ[2] = {-55.5f, -61.5f};
inline constexpr float kClimbStartAt[3] = {20.0f, 0.0f, -0.65f};

// The player's tunables of these grounds.
struct Tunable {
  int n;
  float value;
};
inline constexpr Tunable kTunables[] = {
    // The slide: gravity, drags (plain, dash, full brake), brake threshold,
    // side steering, dash push, steering boost, air gravity, jump push, air
    // steering, landing look-ahead, steering ramp.
    {150, 30.0f}, {151, 0.5f}, {152, 0.3f}, {153, 3.0f}, {154, 0.5f}, {155, 4.0f}, {156, 3.0f},
    {157, 2.0f}, {158, 12.0f}, {159, 4.0f}, {160, 2.0f}, {161, 0.3f}, {162, 1.0f},
    // The skid: drag, push, gravity, air push, speed-up against the motion,
    // jump speed.
    {70, 0.6f}, {71, 5.0f}, {72, 9.81f}, {73, 2.0f}, {74, 0.5f}, {75, 4.0f},
    // The sticky walk's speed, and its animation factor (unused).
    {80, 1.0f}, {81, 1.0f},
};
// "PutParameter" lines of the tunables in the block.
void AddTunables(std::ostream& script, int block);

// The clips of the states: climbing (125 to 135), sliding (156 to 171),
// skidding and wading (236 to 244).
std::vector<std::pair<int32_t, const char*>> Rows();
void AddAnimations(BigFileWriter& writer);

// The slide material, the patches, the face and the places, under the parent
// (the node kParent at the origin).
void AddNodes(BigFileWriter& writer, WorldRecord& world, const char* parent, NodeRecord& parentRecord);

// The run: its script and its input, and the frames they keep to. The script
// starts at about kRunStart (the cut-scene over); the input idles until then.
inline constexpr const char* kScript = "GROUND.TSC";
inline constexpr const char* kInput = "GROUND.INP";
inline constexpr long kRunStart = DemoInput::kPlayStart;
// The frames of the script at which the player is put on each ground, from
// its start. The program starts the script a frame or so off the input's
// kRunStart, and a later start-up moves it further: each ground's input
// starts some 40 frames after its placement and ends 70 or more before the
// next one, so that neither a press before the placement nor a stick still
// held from the last ground spoils a part.
inline constexpr long kAtSkid = 250, kAtSticky = 420, kAtClimb = 570, kRunFrames = 780;
// What Remote 0 holds at a frame of the run, from the script's start (the
// stick only ever forward).
using Pad = DemoTextFile::Pad;
Pad PadAt(long runFrame);
std::string ScriptText();
std::string InputText();
bool WriteFiles(const std::string& root, std::string& error);

}  // namespace DemoCreatureGround
