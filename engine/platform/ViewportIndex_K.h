#pragma once
// The viewport index of a display that draws in none of the game's viewports.

namespace viewport_index_k {

inline constexpr long kNoViewport = 6;

}  // namespace viewport_index_k
