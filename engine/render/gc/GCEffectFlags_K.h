#pragma once
// The screen effects' bits that the deferred pass and the effects pass both test.
#include <cstdint>

namespace gc_effect_flags_k {

inline constexpr uint32_t kWarpZone = 0x80, kRadialBlur = 0x8000;

}  // namespace gc_effect_flags_k
