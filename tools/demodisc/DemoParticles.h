#pragma once
// The demo level's particle effects: the fountain "FOUNTAIN" on the node
// "Fountain1" in front of the start, a jet of drops that fall back and bounce
// on the ground under its node, run by the node's particle agent; and the
// effect "FX_VP" on the node "FX_VP_0" of the player library, a slow glow of
// sparks for the viewports' particle drawing; and the footstep dust
// "FX_RunEarth", a short puff of brown grains, whose node and effect share
// that name (the game makes the effect from the node of the effect's name).
#include <cstdint>

class BigFileWriter;
struct WorldRecord;

namespace DemoParticles {

inline constexpr const char* kFountain = "FOUNTAIN";
inline constexpr const char* kFountainNode = "Fountain1";
// A little over the ground, on which the drops bounce.
inline constexpr float kFountainAt[3] = {-6.0f, 0.05f, 6.0f};
// Records of the fountain's one emitter, and the height its drops reach.
inline constexpr int kFountainPool = 128;
inline constexpr float kFountainReach = 4.0f;
inline constexpr const char* kPlayerEffect = "FX_VP_0";
inline constexpr const char* kRunEarth = "FX_RunEarth";
// How long the dust is emitted, and how long a grain lives.
inline constexpr float kRunEarthEmit = 0.3f;
inline constexpr float kRunEarthLife = 0.6f;

// Writes the fountain's records and lists its node in the world's grids,
// between the brothers prev and next (name ids) under parent; returns the id
// of its node.
uint32_t AddFountain(BigFileWriter& writer, WorldRecord& world, uint32_t prev, uint32_t next, uint32_t parent);
// Writes the player library's effect node, its object and its data.
void AddPlayerEffect(BigFileWriter& writer);
// Writes the dust's node and effect (both "FX_RunEarth") and its data.
void AddRunEarth(BigFileWriter& writer);

}  // namespace DemoParticles
