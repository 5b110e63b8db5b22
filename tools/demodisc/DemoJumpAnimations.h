#pragma once
// The player's jump clips on the demo disc, beside its other animations: the
// jump's start (36) and landing (37), the double jump's start (38) and
// landing (39), and the high fall played over them (28). Each bends the
// hips, back and arms of the player's skeleton.
#include <cstdint>
#include <utility>
#include <vector>

class BigFileWriter;

namespace DemoJumpAnimations {

inline constexpr int32_t kHighFallId = 28;
inline constexpr int32_t kJumpId = 36;
inline constexpr int32_t kLandId = 37;
inline constexpr int32_t kDoubleJumpId = 38;
inline constexpr int32_t kDoubleLandId = 39;

// A clip of the player's skeleton: the hips at these heights over the root
// at these times, the back bent about X by these angles, the arms raised by
// `arms` at mid-clip.
std::vector<uint8_t> Clip(float duration, bool loop, const std::vector<std::pair<float, float>>& hips,
                          const std::vector<std::pair<float, float>>& back, float arms);
// The rows of the player's animation class table: number, name.
std::vector<std::pair<int32_t, const char*>> Rows();
void AddJumpAnimations(BigFileWriter& writer);

}  // namespace DemoJumpAnimations
