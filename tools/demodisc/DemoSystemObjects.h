#pragma once
// The demo level's system objects, the library "SYSTEM" ("LoadObjectLib
// SYSTEM"): the node "IT_SOUND" that each game clones into its sound
// emitters, carrying a level of detail without levels whose sound class
// holds the footstep, and the footstep dust "FX_RunEarth" (DemoParticles).
#include <cstdint>

class BigFileWriter;

namespace DemoSystemObjects {

inline constexpr const char* kLibrary = "SYSTEM";
inline constexpr const char* kLibraryPath = "DB:>SYSTEM.TGAMEOBJ";
inline constexpr const char* kEmitter = "IT_SOUND";
inline constexpr const char* kEmitterLod = "IT_SOUND_LOD";
// The footstep's id in the emitters' sound class.
inline constexpr int32_t kStepSound = 0;

// The library, its two nodes and what they carry.
void AddSystemObjects(BigFileWriter& writer);

}  // namespace DemoSystemObjects
