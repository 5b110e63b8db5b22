#pragma once
// Keys of one value in 16-bit fixed point (1/4096, so within [-8, 8)) with
// in- and out-tangents, between which the value follows a cubic Hermite
// curve: camera roll, field of view and near clip, omni distances, material
// offsets and rotation, mesh visibility and morph weights.
#include "engine/animation/Keyframer_K.h"

struct KeyFloatComp_K : Key_K {
  static constexpr unsigned long kStreamBytes = 12;
  int16_t value = 0;
  int16_t inTan = 0;
  int16_t outTan = 0;
  void Read(BlockReader_K& in) {
    time = in.F32();
    value = static_cast<int16_t>(in.U16());
    inTan = static_cast<int16_t>(in.U16());
    outTan = static_cast<int16_t>(in.U16());
  }
};

class KeyframerFloatComp_K : public FlagKeyframer_K<KeyFloatComp_K> {
 public:
  using FlagKeyframer_K::FlagKeyframer_K;
  bool Load(void** cursor, const char* owner = nullptr);
  // The value at time t from the hint; the new hint. With no keys nothing is
  // written and the hint comes back.
  long GetValue(float t, float& out, long hint) const;
  // The same, and whether the curve is not falling at t: its slope when
  // between two keys, true when held after the search, and the sign of the
  // last key's in-tangent when the hint already stood at the end.
  long GetValue(float t, float& out, bool& rising, long hint) const;
  // The same over keys first .. first + count - 1 as a keyframer of their
  // own (the hint counts from first); a range that is empty or does not lie
  // in the array writes nothing and gives the hint back.
  long GetCctValue(long first, long count, float t, float& out, long hint) const;

 private:
  long Eval(const KeyFloatComp_K* keys, long n, float t, float& out, bool* rising, long hint) const;
};
