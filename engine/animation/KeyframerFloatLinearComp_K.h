#pragma once
// Keys of one value in 16-bit fixed point (1/4096) between which the value
// runs linearly: a material animation's angle and alpha, particle emitters.
#include "engine/animation/Keyframer_K.h"

struct KeyFloatLinearComp_K : Key_K {
  static constexpr unsigned long kStreamBytes = 8;
  int16_t value = 0;
  void Read(BlockReader_K& in) {
    time = in.F32();
    value = static_cast<int16_t>(in.U16());
  }
};

class KeyframerFloatLinearComp_K : public FlagKeyframer_K<KeyFloatLinearComp_K> {
 public:
  using FlagKeyframer_K::FlagKeyframer_K;
  bool Load(void** cursor, const char* owner = nullptr);
  // The value at time t from the hint; the new hint. With no keys nothing is
  // written and the hint comes back.
  long GetValue(float t, float& out, long hint) const;
};
