#include "engine/geometry/Vec3f_S16_K.h"

#include <cmath>

namespace {

constexpr float kUnit = 1.0f / 1024.0f;

// Adding 0.5 before truncating rounds positive values to nearest but moves
// negative ones towards zero (-1.0 gives -1023); stored data were made this
// way, so the rule is kept.
int16_t Quantise(float v) {
  const float q = 1024.0f * v + 0.5f;
  // Beyond what a 64-bit integer holds (or NaN) nothing sensible wraps; store 0
  // rather than convert out of range.
  if (!(std::fabs(q) < 9.0e18f)) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(q)));
}

}  // namespace

void Vec3f_S16_K::Set(const Vec3f& v) {
  x = Quantise(v.x);
  y = Quantise(v.y);
  z = Quantise(v.z);
}

void Vec3f_S16_K::Get(Vec4f& out) const {
  out.x = x * kUnit;
  out.y = y * kUnit;
  out.z = z * kUnit;
  out.w = 0.0f;
}

void Vec3f_S16_K::Get(const Vec3f_S16_K& a, const Vec3f_S16_K& b, const Vec3f_S16_K& c, Vec4f& oa, Vec4f& ob,
                      Vec4f& oc) {
  a.Get(oa);
  b.Get(ob);
  c.Get(oc);
}
