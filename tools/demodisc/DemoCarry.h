#pragma once
// What the demo level's player carries: the crate "Crate3" north of Plot1
// (DemoLedge's) becomes a carriable object, its level of detail named after
// the carriable class with its keyword line; and a leaf "Leaf1" lying on
// Box3's top, a carriable glider ("FLY", falling at a share of the glide's
// gravity) that the player glides down with from the box. Both are sons of
// Box3. The player's block gets the grab's reach, the fall drop's height
// and the glide's tunables, and its animation class the clips of the carry
// states with a plain object and with a glider, and of the glide.
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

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

// The leaf, a son of Box3 after prev (whose record is not yet written).
void AddLeaf(BigFileWriter& w, WorldRecord& world, const char* box, const char* prev);

}  // namespace DemoCarry
