#pragma once
// A colour component as the graphics processor's vertex colours take it:
// clamped to 0..1, times 255, truncated.
#include <cstdint>

#include "engine/core/Math3D_K.h"

namespace gc_color_byte_k {

inline uint8_t Byte(float c) { return static_cast<uint8_t>(255.0f * Clamp(c, 0.0f, 1.0f)); }

}  // namespace gc_color_byte_k
