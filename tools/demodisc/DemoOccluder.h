#pragma once
// The demo level's occluder "DEMO_OCCLUDER": the hall, the ground south of
// z = 60, and the back room north of it, parted by a wall 10 high; the world
// lists it as its first occluder.
class BigFileWriter;
struct WorldRecord;

namespace DemoLevel {

inline constexpr const char* kOccluder = "DEMO_OCCLUDER";
// Adds the occluder's record to the big file and its link to the world.
void AddOccluder(BigFileWriter& writer, WorldRecord& world);

}  // namespace DemoLevel
