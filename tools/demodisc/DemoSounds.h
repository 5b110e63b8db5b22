#pragma once
// The demo level's sound effects, encoded by our ADPCM encoder: "SND_HUM", a
// low looping hum that the fragment "FOUNTAIN_HUM" starts on the fountain's
// node from the level's load, and "SND_STEP", a short thud that the
// player's idle animation plays at each footstep.
#include <cstdint>

class BigFileWriter;
struct WorldRecord;

namespace DemoSounds {

inline constexpr const char* kHum = "SND_HUM";
inline constexpr const char* kStep = "SND_STEP";
inline constexpr const char* kFountainHum = "FOUNTAIN_HUM";
// The fountain's node carries its own sound distances: full volume within
// 3 m, silent from 40 m, heard (and so started) within 60 m.
inline constexpr float kHumNear = 3.0f;
inline constexpr float kHumFar = 40.0f;
// The play message of the animations and fragments, and their play flags:
// the hum panned and attenuated with distance; the player's own steps panned
// at full volume wherever the camera stands (it watches the start from 41 m).
inline constexpr int32_t kPlaySound = 33;
inline constexpr uint32_t kHumFlags = 0x3;
inline constexpr uint32_t kStepFlags = 0x41;

// The two sound records.
void AddSounds(BigFileWriter& writer);
// The fragment that plays the hum on the fountain, listed in the world.
void AddFountainHum(BigFileWriter& writer, WorldRecord& world);

}  // namespace DemoSounds
