#pragma once
// Keys of one float with in- and out-tangents, between which the value
// follows a cubic Hermite curve (a cut-scene camera's far clip).
#include "engine/animation/Keyframer_K.h"

struct KeyFloat_K : Key_K {
  static constexpr unsigned long kStreamBytes = 16;
  float value = 0.0f;
  float inTan = 0.0f;
  float outTan = 0.0f;
  void Read(BlockReader_K& in) {
    time = in.F32();
    value = in.F32();
    inTan = in.F32();
    outTan = in.F32();
  }
};

class KeyframerFloat_K : public FlagKeyframer_K<KeyFloat_K> {
 public:
  using FlagKeyframer_K::FlagKeyframer_K;
  bool Load(void** cursor, const char* owner = nullptr);
  // The value at time t from the hint; the new hint. With no keys nothing is
  // written and the hint comes back.
  long GetValue(float t, float& out, long hint) const;
};
