#pragma once
// The demo level's breakable vase "Vase1", standing on the ground slab west
// of the crates: a level of detail of one box (what a thrown crate meets)
// whose level is the skin "VASE_SKIN" over the skeleton "VASE_SKEL". The
// whole vase is the skinned piece "SHOW_01" on the root bone; its four
// fragments, hidden while it is whole, are the pieces "HIDE_01" to "HIDE_04"
// on the bones of those names (node ids 54 to 57), one at each corner of the
// vase. It hangs under "Start_Base". The game gives it a "Breakable_K"
// agent.
#include <cstdint>

class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoBreakable {

inline constexpr const char* kVaseNode = "Vase1";
inline constexpr const char* kVaseLod = "VASE_LOD";
inline constexpr const char* kVaseLodData = "VASE_LOD_DATA";
inline constexpr const char* kSkin = "VASE_SKIN";
inline constexpr const char* kSkeleton = "VASE_SKEL";
inline constexpr const char* kRootBone = "VASE_ROOT";
inline constexpr const char* kWhole = "SHOW_01";
inline constexpr const char* kFragments[4] = {"HIDE_01", "HIDE_02", "HIDE_03", "HIDE_04"};
// The vase's node (the centre of its box) and the box's half side.
inline constexpr float kVaseAt[3] = {17.0f, 0.4f, 30.0f};
inline constexpr float kVaseHalf = 0.4f;

// Adds the vase's node as the only son of the parent node (at parentAt in the
// world), with its resources.
void AddVase(BigFileWriter& w, WorldRecord& world, const char* parent, const float parentAt[3],
             NodeRecord& parentRecord);

}  // namespace DemoBreakable
