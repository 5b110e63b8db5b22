#pragma once
// How the collision tests store what they found: the sweeps of a segment and
// of a moving sphere keep the same rule for which contact wins, so it lives
// here once.
#include "engine/core/Math3D_K.h"
#include "engine/geometry/CollisionReport_K.h"

namespace collision_hit_k {

// Whether a contact at parameter t of a test of the given length replaces
// the report's: in range and not further than the stored one. Written so that
// a NaN parameter (a degenerate direction) is refused too.
inline bool Accept(float t, float length, const CollisionReport_K& report) {
  return t >= 0.0f && t <= length && t <= report.distance;
}

// A normal as the report stores it.
inline Vec4f Dir4(const Vec3f& v) { return Vec4f(v.x, v.y, v.z, 0.0f); }

}  // namespace collision_hit_k
