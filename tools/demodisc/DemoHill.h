#pragma once
// The demo level's hill "HILL": a mound of 4 x 4 curved patches in the
// level's south-west corner with a step across its middle, a collision edge
// along its north rim (four curves under one edge tree), a cling edge on the
// step's edge and a voxel index of its patches. Its patches take the
// system's default material animation until material records load.
#include <cstdint>

class BigFileWriter;
struct PatchGridSpec;
struct SurfaceRecord;
struct WorldRecord;

namespace DemoHill {

inline constexpr const char* kHill = "HILL";
inline constexpr const char* kSurface = "HILL_SURF";
inline constexpr int kPatches = 4;
// The hill covers x and z from kCorner to kCorner + 4 cells.
inline constexpr float kCorner = -90.0f;
inline constexpr float kCell = 10.0f;
// The step runs along x at z = kCorner + 2 cells.
inline constexpr float kStep = 2.0f;

// The grid the hill is made of.
PatchGridSpec Grid();
// The hill's surface: the grid with its edges, tree and index.
SurfaceRecord Surface();
// Adds the hill's surface and node between the brothers prev and next (name
// ids) under parent (ROOT when 0), listed in the world's collision grid;
// returns the node's id.
uint32_t AddHill(BigFileWriter& writer, WorldRecord& world, uint32_t prev, uint32_t next, uint32_t parent = 0);

}  // namespace DemoHill
