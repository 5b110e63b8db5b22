#pragma once
// The player's animations on the demo disc, beside its skeleton: "PLAYER_IDLE"
// (2 s, looping: the hips bob, the spine sways, the tail swings, and the feet
// raise a footstep message at 0.5 and 1.5 s, with the footstep's sound) and "PLAYER_WAVE" (a 1 s overlay
// of the right arm), and the short clips of the creature states' gaits
// (kGaits). The player's skinned level of detail (the demo skin's) carries
// them in its animation class table: the idle as 0 (the default) and 1 (the
// states' wait), the wave as 2, each gait clip under the number the states
// play it by.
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
// The walk's clip, whose feet raise the footstep message too.
inline constexpr int32_t kWalkId = 7;
inline constexpr float kHipsUp = 1.0f;
inline constexpr float kHipsDown = 0.95f;

// One clip of the states' gaits: its number in the animation table, its
// name, length and whether it loops, and how far it moves the bones (the
// hips' dip at each of two steps a cycle, the arms' swing, the spine's
// forward lean, the hips' turn over the clip, the head's look there and
// back, the arms raised sideways).
struct Gait {
  int32_t id;
  const char* name;
  float duration;
  bool loop;
  float bob, swing, lean, turn, look, raise;
};
inline constexpr Gait kGaits[] = {
    {7, "PLAYER_WALK", 1.0f, true, 0.03f, 0.5f, 0.05f, 0, 0, 0},
    {11, "PLAYER_RUN", 0.6f, true, 0.06f, 0.9f, 0.2f, 0, 0, 0},
    {12, "PLAYER_RUNEND", 0.5f, false, 0.04f, 0.3f, -0.15f, 0, 0, 0},
    {16, "PLAYER_UTURNSTART", 0.4f, false, 0.02f, 0.2f, -0.3f, 1.5708f, 0, 0},
    {17, "PLAYER_UTURNEND", 0.4f, false, 0.02f, 0.4f, 0.15f, 1.5708f, 0, 0},
    {18, "PLAYER_TEETER", 1.0f, true, 0, 0, 0.25f, 0, 0, 1.2f},
    {26, "PLAYER_FALL", 0.8f, true, 0, 0, -0.1f, 0, 0, 1.4f},
    {272, "PLAYER_IDLELOOK", 2.0f, false, 0.02f, 0, 0, 0, 0.6f, 0},
    {273, "PLAYER_IDLESTRETCH", 1.5f, false, 0.05f, 0, -0.1f, 0, 0, 2.4f},
};

void AddPlayerAnimations(BigFileWriter& writer);

}  // namespace DemoAnimations
