#pragma once
// Keys of a four-component value in 16-bit fixed point (1/4096) between
// which all four components run linearly (particle emitters).
#include "engine/animation/Keyframer_K.h"
#include "engine/core/Math3D_K.h"

struct KeyVec4fLinearComp_K : Key_K {
  static constexpr unsigned long kStreamBytes = 12;
  int16_t value[4] = {0, 0, 0, 0};
  void Read(BlockReader_K& in) {
    time = in.F32();
    for (int16_t& v : value) v = static_cast<int16_t>(in.U16());
  }
};

class KeyframerVec4fLinearComp_K : public FlagKeyframer_K<KeyVec4fLinearComp_K> {
 public:
  using FlagKeyframer_K::FlagKeyframer_K;
  bool Load(void** cursor, const char* owner = nullptr);
  // The value at time t from the hint; the new hint. With no keys nothing is
  // written and the hint comes back.
  long GetValue(float t, Vec4f& out, long hint) const;
};
