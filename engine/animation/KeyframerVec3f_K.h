#pragma once
// Keys of a three-component value with in- and out-tangents, between which
// each component follows a cubic Hermite curve (scene fragments).
#include "engine/animation/Keyframer_K.h"
#include "engine/core/Math3D_K.h"

struct KeyVec3f_K : Key_K {
  static constexpr unsigned long kStreamBytes = 40;
  Vec3f value{0, 0, 0};
  Vec3f inTan{0, 0, 0};
  Vec3f outTan{0, 0, 0};
  void Read(BlockReader_K& in) {
    time = in.F32();
    for (Vec3f* v : {&value, &inTan, &outTan}) {
      v->x = in.F32();
      v->y = in.F32();
      v->z = in.F32();
    }
  }
};

class KeyframerVec3f_K : public FlagKeyframer_K<KeyVec3f_K> {
 public:
  using FlagKeyframer_K::FlagKeyframer_K;
  bool Load(void** cursor, const char* owner = nullptr);
  // The value at time t from the hint; the new hint. With no keys nothing is
  // written and the hint comes back.
  long GetValue(float t, Vec3f& out, long hint) const;
};
