#pragma once
// What the demo level's player can hang from and carry: a ledge along the
// south rim of Box3's top (a surface of 2 x 2 flat patches on the top, not
// drawn, with one cling edge hung from its south side over the west patch),
// and a drawn crate "Crate3" standing north of Plot1 whose level of detail
// holds a sphere the collect sphere of a carrier meets (surface bit
// 0x8000). Both are sons of Box3.
#include <cstdint>

class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoLedge {

inline constexpr const char* kLedge = "LEDGE";
inline constexpr const char* kSurface = "LEDGE_SURF";
inline constexpr const char* kCrate = "Crate3";
inline constexpr const char* kCrateObject = "CRATE3_LOD";
// Box3's centre and half side: its top is the ledge, its south face at
// z = kBoxAt[2] - kBoxHalf the wall under the edge.
inline constexpr float kBoxAt[3] = {0.0f, 2.0f, 40.0f};
inline constexpr float kBoxHalf = 2.0207259f;
// Where the crate stands on the slab (its box's centre), and its half side.
inline constexpr float kCrateAt[3] = {10.0f, 0.5f, 13.0f};
inline constexpr float kCrateHalf = 0.5f;
inline constexpr const char* kCrateMaterial = "CRATE_MAT";

// Box3's shadow caster, a third son at the box's centre: a shadow volume is
// the lit faces pushed one unit of its node's space away from the light, so
// the caster's node is scaled up by kCasterScale (its volume and mesh scaled
// down as much) for the volume to reach the ground around the box.
inline constexpr const char* kCaster = "Box3_CASTER";
inline constexpr float kCasterScale = 8.0f;

// Adds the ledge, the crate and the shadow caster (whose level of detail is
// caster) as the sons of Box3, whose record (not yet written) takes the
// first of them as its head son.
void AddLedge(BigFileWriter& w, WorldRecord& world, const char* box, NodeRecord& boxRecord, uint32_t caster);

}  // namespace DemoLedge
