#pragma once
// Keys of a two-component value, each with its time in seconds, between which
// the value runs linearly (a material animation's texture-map offset). With
// the hold bit set the value steps from key to key instead.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"

struct KeyVec2fLinear_K {
  float time;
  Vec2f value;
};

class KeyframerVec2fLinear_K {
 public:
  static constexpr uint16_t kHold = 0x8;

  long GetNbKeys() const { return keys_.GetSize(); }
  // Keys must come in increasing time.
  DynArray_K<KeyVec2fLinear_K, 16, 0, 0, 4>& GetKeys() { return keys_; }
  uint16_t GetFlags() const { return flags_; }
  void SetFlags(uint16_t flags) { flags_ = flags; }

  // The rate of change per second at time t: zero when held, before the
  // first key or at and past the last.
  void GetDerivate(float t, Vec2f& out) const;

 private:
  uint16_t flags_ = 0;
  DynArray_K<KeyVec2fLinear_K, 16, 0, 0, 4> keys_;
};
