#pragma once
// What the demo level's player carries: the crate "Crate3" north of Plot1
// (DemoLedge's) becomes a carriable object, its level of detail named after
// the carriable class with its keyword line; and a leaf "Leaf1" lying on
// Box3's top, a carriable glider ("FLY", falling at a share of the glide's
// gravity) that the player glides down with from the box. Both are sons of
// Box3. North of the box an updraft "UPDRAFT1" (a fly-up volume) lifts the
// glide from the box's north edge for a while. The player's block gets the
// grab's reach, the fall drop's height and the glide's tunables, and its
// animation class the clips of the carry states with a plain object and with
// a glider, and of the glide.
//
// The carry run: CARRY.TSC, started once the cut-scene is over, puts the
// player south of the crate ("CARRY_START"), then on Box3's top south of the
// leaf ("CARRY_LEAF"), both facing north; CARRY.INP walks it to the crate,
// lifts and throws it, then takes the leaf and walks off the box's north
// edge into the glide, which rides the updraft and lands.
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoTextFile.h"

class BigFileWriter;
struct NodeRecord;
struct ObjectHeaderRecord;
struct WorldRecord;

namespace DemoCarry {

// The class every carriable's level of detail is named after: the level's
// agents are made of that class.
inline constexpr const char* kCarriableClass = "IT_Carrying";
inline constexpr const char* kCrateLines = "Crate3_LINES";
inline constexpr const char* kCrateKeywords = "COEFRAYON 1.2\n";

inline constexpr const char* kLeaf = "Leaf1";
inline constexpr const char* kLeafLines = "Leaf1_LINES";
// Its grab sphere scaled up to reach the player's mid-height, where the
// grab looks.
inline constexpr const char* kLeafKeywords = "FLY\nFLYCOEFGRAVITY 0.8\nCOEFRAYON 3\n";
inline constexpr float kLeafGravity = 0.8f;
// The leaf's centre on Box3's top, and its half side.
inline constexpr float kLeafAt[3] = {0.8f, 4.1707259f, 40.0f};
inline constexpr float kLeafHalf = 0.15f;

// The updraft: a column north of Box3's top, its foot above the slab (a
// glide that reaches the slab lands), its push strongest at the foot.
inline constexpr const char* kUpdraft = "UPDRAFT1";
inline constexpr float kUpdraftAt[3] = {0.8f, 2.0f, 44.25f};
inline constexpr float kUpdraftSize[3] = {4.0f, 4.0f, 2.0f};
inline constexpr float kUpdraftForce = 8.0f;

// The run's places, sons of Box3 after the leaf.
inline constexpr const char* kStart = "CARRY_START";
inline constexpr const char* kLeafStart = "CARRY_LEAF";
inline constexpr float kStartAt[3] = {10.0f, 0.0f, 10.5f};
inline constexpr float kLeafStartAt[3] = {0.8f, 4.0707259f, 39.3f};

// The player's tunables: the grab's reach, the fall that drops what it
// carries, and the glide (fall, push along, vertical and horizontal drag,
// push across).
struct Tunable {
  int n;
  float value;
};
inline constexpr Tunable kTunables[] = {{41, 0.7f},  {112, 3.0f}, {50, 3.0f}, {51, 2.0f},
                                        {52, 2.5f},  {53, 1.0f},  {54, 2.0f}};
void AddTunables(std::ostream& script, int block);

// Makes a carriable of the level of detail about to be written: its name is
// the class's, its own class taken from it.
void MakeCarriable(ObjectHeaderRecord& header);

// The clips: the carry states with a plain object (189 to 195) and a glider
// (198 to 203), and the glide (227 to 234).
std::vector<std::pair<int32_t, const char*>> Rows();
void AddAnimations(BigFileWriter& writer);

// The leaf, the updraft and the run's places, sons of Box3 after prev
// (whose record is not yet written).
void AddLeaf(BigFileWriter& w, WorldRecord& world, const char* box, const char* prev);

// The carry run's script and input, and the frames they keep to, from
// kRunStart (the input) or from the script's start (which comes some frames
// later, once the cut-scene is over): the input's presses come well after
// the script's placements.
inline constexpr const char* kScript = "CARRY.TSC";
inline constexpr const char* kInput = "CARRY.INP";
inline constexpr long kRunStart = DemoInput::kPlayStart;
// The script's frames: the shot of the crate held, the leaf's place.
inline constexpr long kShot = 200, kAtLeaf = 330;
// The input's: the walk to the crate, the grab, the throw; the leaf's grab
// and the walk off the box.
inline constexpr long kWalkFrom = 60, kWalkTo = 95, kGrab = 140, kThrow = 260;
inline constexpr long kLeafGrab = 420, kLeafWalk = 500, kLeafWalkTo = 800, kRunFrames = 1000;
// The stick that walks north: the game's camera there looks south-west.
inline constexpr float kNorthStick[2] = {0.70710678f, -0.70710678f};
using Pad = DemoTextFile::Pad;
Pad PadAt(long runFrame);
std::string ScriptText();
std::string InputText();
bool WriteFiles(const std::string& root, std::string& error);

}  // namespace DemoCarry
