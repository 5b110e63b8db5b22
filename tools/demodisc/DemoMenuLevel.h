#pragma once
// The front end's world "MENU02": a root, the player's start, the camera's
// place and a floor to stand on (a collision box, not drawn), written as its
// own big file WORLD/MENU02.DRV. The level list declares it as level 0, the
// menu level.
#include <string>

class BigFileWriter;

namespace DemoMenuLevel {

inline constexpr const char* kWorld = "MENU02";
inline constexpr const char* kBigFile = "WORLD/MENU02.DRV";
inline constexpr const char* kRoot = "MENU02_ROOT";
// Names of their own: a node shares no name with the demo level's.
inline constexpr const char* kStart = "MENU02_START";
inline constexpr const char* kCamera = "MENU02_CAMERA";
inline constexpr const char* kFloor = "MENU02_FLOOR";

void AddMenuLevel(BigFileWriter& writer);
// Writes WORLD/MENU02.DRV under the disc root; false, with a message in
// error, on failure.
bool WriteFile(const std::string& root, std::string& error);

}  // namespace DemoMenuLevel
