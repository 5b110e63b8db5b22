/*
 * Forwards to the standard library, clamping first so that a cosine of 1.0001 gives 0, not NaN.
 */
#include "engine/core/TrigTemp_K.h"

#include <cmath>

#include "engine/core/Math3D_K.h"

float O_ACos(float c) { return std::acos(Clamp(c, -1.0f, 1.0f)); }
void O_SinCos(Vec2f& out, float angle) {
  out.x = std::sin(angle);
  out.y = std::cos(angle);
}
