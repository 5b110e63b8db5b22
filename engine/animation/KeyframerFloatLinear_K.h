#pragma once
// Keys of one float between which the value runs linearly, the stored float
// read in units of 1/4096 (the controller vibration curves). It has no
// stream form: its users build it in memory.
#include "engine/animation/Keyframer_K.h"

struct KeyFloatLinear_K : Key_K {
  float value = 0.0f;
};

class KeyframerFloatLinear_K : public FlagKeyframer_K<KeyFloatLinear_K> {
 public:
  using FlagKeyframer_K::FlagKeyframer_K;
  // The value at time t from the hint; the new hint. With no keys nothing is
  // written and the hint comes back.
  long GetValue(float t, float& out, long hint) const;
};
