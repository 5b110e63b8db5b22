#pragma once
// What the game's flow and the level manipulator agree on: the shop's speed
// cheat, and the world flag that a playing movie sets.
#include <cstdint>

#include "game/core/Shop.h"

namespace game_flow_flags_g {

// The shop's cheat that speeds the game up.
inline constexpr CHEAT_ID kSpeedCheat = CHEAT_FASTRTC;
// The world flag bit set while a movie pauses the program.
inline constexpr uint32_t kWorldMovieBit = 0x1;

}  // namespace game_flow_flags_g
