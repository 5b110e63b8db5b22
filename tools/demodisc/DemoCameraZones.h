#pragma once
// The demo level's camera zone "DEMO_CAMERAS": three strips across the
// ground (west, middle, east). The west strip films from behind along +z, the
// east one from the side, and the middle one blends the two.
#include <cstdint>

class BigFileWriter;
struct WorldRecord;

namespace DemoCameraZones {

inline constexpr const char* kCameraZone = "DEMO_CAMERAS";

// Adds the camera zone's record and lists it in the world's camera zones.
void AddCameraZones(BigFileWriter& writer, WorldRecord& world);

}  // namespace DemoCameraZones
