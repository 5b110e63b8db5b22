#pragma once
// The demo level's water pond "POND", its sky box "SKY" and the "Daylight"
// over the hill and the pond. The pond is a flat grid of curved patches
// south-east of the hill whose material is water (kind 7): its playing
// animation drives the material's water height map, so the surface ripples. The sky box is the world's warp: six faces in sky
// colours around the camera, drawn before the level.
#include <cstdint>

class BigFileWriter;
struct SurfaceRecord;
struct WorldRecord;

namespace DemoWater {

inline constexpr const char* kPond = "POND";
inline constexpr const char* kSurface = "POND_SURF";
inline constexpr const char* kMaterial = "MAT_WATER";
inline constexpr const char* kAnim = "WATER_ANIM";
inline constexpr const char* kWarp = "SKY";
inline constexpr const char* kDaylight = "Daylight";
inline constexpr int kPatches = 2;
// The pond covers x from kX to kX + 2 cells and z from kZ to kZ + 2 cells.
inline constexpr float kX = -45.0f;
inline constexpr float kZ = -90.0f;
inline constexpr float kCell = 8.0f;
inline constexpr float kLevel = 0.3f;
// The water's effect parameters: height amplitude, time scale, slope scale.
inline constexpr float kAmplitude = 0.6f;
inline constexpr float kTimeScale = 2.0f;
inline constexpr float kSlope = 0.5f;
// Half the side of the sky box.
inline constexpr float kSkyHalf = 50.0f;

SurfaceRecord Surface();
// Adds the pond's material, animation, surface and node between the brothers
// prev and next (name ids) under parent (ROOT when 0); returns the node's id.
uint32_t AddPond(BigFileWriter& writer, WorldRecord& world, uint32_t prev, uint32_t next, uint32_t parent = 0);
// Adds the daylight, a directional light under ROOT between the brothers prev
// and next, with the hill and the pond as its sons: a directional light
// lights the nodes below it, so the curved ground is shaded by it. Returns
// the light's node id.
uint32_t AddDaylight(BigFileWriter& writer, WorldRecord& world, uint32_t prev, uint32_t next);
// Adds the sky box's face materials and warp, and names it the world's warp.
void AddWarp(BigFileWriter& writer, WorldRecord& world);

}  // namespace DemoWater
