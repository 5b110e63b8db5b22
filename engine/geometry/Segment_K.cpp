#include "engine/geometry/Segment_K.h"

Segment_K::Segment_K(const Vec3f& a, const Vec3f& b) : origin(a), direction(b - a) {
  length = Sqrt(direction.GetNorm2());
  if (length > 0.000001f) direction /= length;
}

Capsule_K operator*(const Mat4x4& M, const Capsule_K& c) {
  Vec3f d = M.RotateVector(c.direction);
  const float k = Sqrt(d.GetNorm2());
  if (k != 0.0f) d /= k;  // a zero-scale matrix keeps the zero direction rather than NaN
  return {M.TransformPoint(c.origin), d, c.length * k, c.radius * k};
}
