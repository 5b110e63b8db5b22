#pragma once
// The player's animations on the demo disc, beside its skeleton: "PLAYER_IDLE"
// (2 s, looping: the hips bob, the spine sways, the tail swings, and the feet
// raise a footstep message at 0.5 and 1.5 s, with the footstep's sound) and "PLAYER_WAVE" (a 1 s overlay
// of the right arm). The player's skinned level of detail (the demo skin's)
// carries them in its animation class table: the idle as 0 (the default)
// and 1 (the states' wait), the wave as 2.
#include <cstdint>

class BigFileWriter;

namespace DemoAnimations {

inline constexpr const char* kIdle = "PLAYER_IDLE";
inline constexpr const char* kWave = "PLAYER_WAVE";
inline constexpr const char* kLod = "PLAYER_LOD";
inline constexpr int32_t kIdleId = 0;
// The creature states' wait animation is number 1: the idle again.
inline constexpr int32_t kWaitId = 1;
inline constexpr int32_t kWaveId = 2;
// The footstep message (the game's message of a foot with its bone) and the hips' height over the root at the keys.
inline constexpr int32_t kFootstep = 196;
inline constexpr float kHipsUp = 1.0f;
inline constexpr float kHipsDown = 0.95f;

void AddPlayerAnimations(BigFileWriter& writer);

}  // namespace DemoAnimations
