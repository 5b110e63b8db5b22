#include "engine/animation/KeyframerVec2fLinear_K.h"

void KeyframerVec2fLinear_K::GetDerivate(float t, Vec2f& out) const {
  out = Vec2f(0, 0);
  const long n = keys_.GetSize();
  if ((flags_ & kHold) || n < 2) return;
  // The interval [t0, t1) holding t, searched forward from the first; a time
  // before the first key is never found.
  long h = 1;
  float t0 = keys_[0].time, t1 = keys_[1].time;
  while (!(t0 <= t && t < t1)) {
    if (++h == n) return;
    t0 = t1;
    t1 = keys_[h].time;
  }
  const Vec2f& a = keys_[h - 1].value;
  const Vec2f& b = keys_[h].value;
  const float dt = t1 - t0;
  out = Vec2f((b.x - a.x) / dt, (b.y - a.y) / dt);
}
