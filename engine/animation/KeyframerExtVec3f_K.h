#pragma once
// Keys of a three-component value placed on frames at 60 per second, with
// in- and out-tangents and a flag word per key: each component follows a
// cubic Hermite curve unless the earlier key holds (its bit 0x80). Cut-scene
// node translations and scales. The keyframer's own flag word is kept but
// not read.
#include "engine/animation/Keyframer_K.h"
#include "engine/core/Math3D_K.h"

struct KeyExtVec3f_K {
  static constexpr unsigned long kStreamBytes = 40;
  static constexpr uint16_t kHoldKey = 0x80;
  int16_t frame = 0;
  uint16_t flags = 0;
  Vec3f value{0, 0, 0};
  Vec3f inTan{0, 0, 0};
  Vec3f outTan{0, 0, 0};

  float GetTime() const { return static_cast<float>(frame) / 60.0f; }
  void Read(BlockReader_K& in) {
    frame = static_cast<int16_t>(in.U16());
    flags = in.U16();
    for (Vec3f* v : {&value, &inTan, &outTan}) {
      v->x = in.F32();
      v->y = in.F32();
      v->z = in.F32();
    }
  }
};

class KeyframerExtVec3f_K : public FlagKeyframer_K<KeyExtVec3f_K> {
 public:
  using FlagKeyframer_K::FlagKeyframer_K;
  bool Load(void** cursor, const char* owner = nullptr);
  // The value at time t from the hint; the new hint. With no keys nothing is
  // written and the hint comes back.
  long GetValue(float t, Vec3f& out, long hint) const;
};
