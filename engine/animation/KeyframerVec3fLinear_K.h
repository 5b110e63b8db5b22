#pragma once
// Keys of a three-component value between which the value runs linearly:
// scene fragments' colours, a material animation's colours, particle
// emitters.
#include "engine/animation/Keyframer_K.h"
#include "engine/core/Math3D_K.h"

struct KeyVec3fLinear_K : Key_K {
  static constexpr unsigned long kStreamBytes = 16;
  Vec3f value{0, 0, 0};
  void Read(BlockReader_K& in) {
    time = in.F32();
    value.x = in.F32();
    value.y = in.F32();
    value.z = in.F32();
  }
};

class KeyframerVec3fLinear_K : public FlagKeyframer_K<KeyVec3fLinear_K> {
 public:
  using FlagKeyframer_K::FlagKeyframer_K;
  bool Load(void** cursor, const char* owner = nullptr);
  // The value at time t from the hint; the new hint. With no keys nothing is
  // written and the hint comes back.
  long GetValue(float t, Vec3f& out, long hint) const;
};
