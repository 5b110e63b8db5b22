#pragma once
// What the demo level's movers stand on and walk through: a ground slab (a
// level of detail of one box under the whole level, the ground that shadows
// fall on), a second trigger volume "Trigger2" that sets no messages of its
// own (its agent sends the defaults), two crates that can be carried and
// thrown (nodes sharing one level of detail of one box; the level's script
// gives them "Throwable_K" agents once the game's classes can name one in
// the data), and the body of
// the player's node (a level of detail with its ground, volume and shadow
// spheres).
#include <cstdint>

class BigFileWriter;
struct LodRecord;
struct NodeRecord;
struct WorldRecord;

namespace DemoMovers {

inline constexpr const char* kSlab = "Ground_Slab";
inline constexpr const char* kTrigger = "Trigger2";
inline constexpr const char* kCrates[2] = {"Crate1", "Crate2"};
inline constexpr const char* kCrateObject = "CRATE_LOD";
// The last of the brothers AddGround adds.
inline constexpr const char* kLastNode = "Crate2";
// Where the crates stand on the slab (their box's centre), west of Box2, and
// the half side of their box.
inline constexpr float kCrateAt[2][3] = {{22.0f, 0.5f, 30.0f}, {22.0f, 0.5f, 26.0f}};
inline constexpr float kCrateHalf = 0.5f;
// The slab's top, and the second trigger's box: centre and full sizes.
inline constexpr float kGroundY = 0.0f;
// The ground kind of the slab's surface (bits 22-25 of its low flag word):
// the one whose faces a dashing creature never takes for a wall.
inline constexpr uint32_t kSlabGroundKind = 8;
inline constexpr float kTriggerAt[3] = {20.0f, 1.0f, -10.0f};
inline constexpr float kTriggerSize[3] = {6.0f, 4.0f, 6.0f};
// The player body's spheres, above its node. The ground sphere rides a
// little above the ground: resting on it, it would touch it, and a climb
// onto a ledge would find no free space.
inline constexpr float kBodyRadius = 0.5f;
inline constexpr float kBodyHeight = 0.6f;

// Adds the slab, the second trigger and the crates as brothers between prev
// and next (name ids) under parent; returns the id of the first of them. Its last is
// kLastNode.
uint32_t AddGround(BigFileWriter& w, WorldRecord& world, uint32_t prev, uint32_t next, uint32_t parent);
// Adds the player's body spheres to the level of detail its node carries.
void AddPlayerBody(LodRecord& body);
// Gives the node its world sphere and lists it in the collision grid under it.
void Place(WorldRecord& world, const char* name, NodeRecord& r, const float sphere[4]);

}  // namespace DemoMovers
