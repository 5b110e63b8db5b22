#pragma once
// Keys of a three-component value in 16-bit fixed point (1/4096) with in-
// and out-tangents, between which each component follows a cubic Hermite
// curve: bone translations and scales, material and omni colours, scene
// fragments. Animations and transitions also build them at run time.
#include "engine/animation/Keyframer_K.h"
#include "engine/core/Math3D_K.h"

struct KeyVec3fComp_K : Key_K {
  static constexpr unsigned long kStreamBytes = 24;
  int16_t value[3] = {0, 0, 0};
  int16_t inTan[3] = {0, 0, 0};
  int16_t outTan[3] = {0, 0, 0};

  // Encodes the value and the two tangents, leaving the time: each component
  // times 4096, truncated toward zero, held within [-8, 8) at both ends.
  void Set(const Vec3f& v, const Vec3f& in, const Vec3f& out);
  void Read(BlockReader_K& in) {
    time = in.F32();
    for (int16_t* a : {value, inTan, outTan})
      for (int i = 0; i < 3; ++i) a[i] = static_cast<int16_t>(in.U16());
  }
};

inline Vec3f KeyDecomp(const int16_t (&v)[3]) { return Vec3f(KeyDecomp(v[0]), KeyDecomp(v[1]), KeyDecomp(v[2])); }

class KeyframerVec3fComp_K : public FlagKeyframer_K<KeyVec3fComp_K> {
 public:
  using FlagKeyframer_K::FlagKeyframer_K;
  bool Load(void** cursor, const char* owner = nullptr);
  // The value at time t from the hint; the new hint. With no keys nothing is
  // written and the hint comes back.
  long GetValue(float t, Vec3f& out, long hint) const;
  // The same over keys first .. first + count - 1 as a keyframer of their
  // own (the hint counts from first); a range that is empty or does not lie
  // in the array writes nothing and gives the hint back.
  long GetCctValue(long first, long count, float t, Vec3f& out, long hint) const;

 private:
  long Eval(const KeyVec3fComp_K* keys, long n, float t, Vec3f& out, long hint) const;
};
