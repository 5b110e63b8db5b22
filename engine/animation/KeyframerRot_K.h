#pragma once
// Keys of a rotation, quaternion components in units of 1/2000, between
// which the rotation turns along the shorter arc: bone rotations, cut-scene
// node rotations, scene fragments. Transitions also build them at run time.
#include "engine/animation/Keyframer_K.h"
#include "engine/core/Math3D_K.h"

struct KeyRot_K : Key_K {
  static constexpr unsigned long kStreamBytes = 12;
  static constexpr float kUnit = 1.0f / 2000.0f;
  int16_t q[4] = {0, 0, 0, 0};  // x, y, z, w

  // Encodes x, y, z and w as 2000 c + 0.5 truncated toward zero (so that
  // positive components round to nearest and negative ones upward), leaving
  // the time. Components beyond the 16 bits are held at their ends.
  void Set(const Quat& r);
  Quat Get() const { return Quat(q[0] * kUnit, q[1] * kUnit, q[2] * kUnit, q[3] * kUnit); }
  void Read(BlockReader_K& in) {
    time = in.F32();
    for (int16_t& c : q) c = static_cast<int16_t>(in.U16());
  }
};

// The turn from q0 towards q1 by the fraction s, along the shorter arc, with
// the table arc cosine and sines and no normalising; the normalised linear
// blend when the two are the same rotation.
Quat KeySlerp(const Quat& q0, const Quat& q1, float s);

class KeyframerRot_K : public Keyframer_K<KeyRot_K> {
 public:
  bool Load(void** cursor, const char* owner = nullptr);
  // The value at time t from the hint; the new hint. With no keys nothing is
  // written and the hint comes back. A value taken from one key is that
  // key's quaternion as stored.
  long GetValue(float t, Quat& out, long hint) const;
  // The same over keys first .. first + count - 1 as a keyframer of their
  // own (the hint counts from first); a range that is empty or does not lie
  // in the array writes nothing and gives the hint back.
  long GetCctValue(long first, long count, float t, Quat& out, long hint) const;

 private:
  static long Eval(const KeyRot_K* keys, long n, float t, Quat& out, long hint);
};
