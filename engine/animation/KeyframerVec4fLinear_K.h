#pragma once
// Keys of a four-component value between which x, y and z run linearly (a
// material animation's effect parameters). An interpolated value has w 1; a
// value taken from one key (held, at the end, or at a key's own time)
// carries that key's own w.
#include "engine/animation/Keyframer_K.h"
#include "engine/core/Math3D_K.h"

struct KeyVec4fLinear_K : Key_K {
  static constexpr unsigned long kStreamBytes = 20;
  float value[4] = {0, 0, 0, 0};
  void Read(BlockReader_K& in) {
    time = in.F32();
    for (float& v : value) v = in.F32();
  }
};

class KeyframerVec4fLinear_K : public FlagKeyframer_K<KeyVec4fLinear_K> {
 public:
  using FlagKeyframer_K::FlagKeyframer_K;
  bool Load(void** cursor, const char* owner = nullptr);
  // The value at time t from the hint; the new hint. With no keys nothing is
  // written and the hint comes back.
  long GetValue(float t, Vec4f& out, long hint) const;
};
