#pragma once
// A frame-rate independent blend toward a target: the rate is the share
// kept per thirtieth of a second, turned into a weight for the frame's time
// step. Used by the creatures' speed model and by the game camera; applied
// per component to vectors (any type with + - and * by a float).
namespace fastsmooth_detail {
inline float Weight(float rate, float dt) {
  const float k = (rate - 1.0f) * dt / 0.033f;
  if (k * 0.5f > 1.0f) return 1.0f;
  const float t = k * (1.0f - k * 0.5f);
  // A NaN rate or step gives no movement rather than a NaN value.
  if (!(t == t)) return 0.0f;
  return t < 1.0f ? t : 1.0f;
}
}  // namespace fastsmooth_detail

template <class T>
T FastSmooth(const T& current, const T& target, float rate, float dt) {
  return current + (target - current) * fastsmooth_detail::Weight(rate, dt);
}
