#pragma once
// The demo level's camera zone "DEMO_CAMERAS": three strips across the
// ground (west, middle, east). The west strip films from the south, looking
// north over the level, the east one from the south-east, and the middle one
// blends the two.
#include <cstdint>

class BigFileWriter;
struct WorldRecord;

namespace DemoCameraZones {

inline constexpr const char* kCameraZone = "DEMO_CAMERAS";

// Adds the camera zone's record and lists it in the world's camera zones.
void AddCameraZones(BigFileWriter& writer, WorldRecord& world);

}  // namespace DemoCameraZones
