#pragma once
// Keys of a two-component value between which the value runs linearly (a
// material animation's texture offset and scale); its derivative gives the
// speed at which an animated patch surface's mapping scrolls.
#include "engine/animation/Keyframer_K.h"
#include "engine/core/Math3D_K.h"

struct KeyVec2fLinear_K : Key_K {
  static constexpr unsigned long kStreamBytes = 12;
  Vec2f value{0.0f, 0.0f};
  void Read(BlockReader_K& in) {
    time = in.F32();
    value.x = in.F32();
    value.y = in.F32();
  }
};

class KeyframerVec2fLinear_K : public FlagKeyframer_K<KeyVec2fLinear_K> {
 public:
  using FlagKeyframer_K::FlagKeyframer_K;
  bool Load(void** cursor, const char* owner = nullptr);
  // The value at time t from the hint; the new hint. With no keys nothing is
  // written and the hint comes back.
  long GetValue(float t, Vec2f& out, long hint) const;
  // The rate of change per second at time t, searched from the first
  // interval: zero when held, and when the time lies at or past the last key
  // or before the first.
  void GetDerivate(float t, Vec2f& out) const;
};
