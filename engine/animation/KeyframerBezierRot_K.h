#pragma once
// Keys of a rotation given as Euler angles in radians with in- and
// out-tangents: the angles follow cubic Hermite curves and the result is
// turned into a quaternion (rotation about Z, then Y, then X). Bone
// rotations of animations that store angles; evaluated over key ranges only.
#include "engine/animation/Keyframer_K.h"
#include "engine/core/Math3D_K.h"

struct KeyBezierRot_K : Key_K {
  static constexpr unsigned long kStreamBytes = 40;
  Vec3f angles{0, 0, 0};
  Vec3f inTan{0, 0, 0};
  Vec3f outTan{0, 0, 0};
  void Read(BlockReader_K& in) {
    time = in.F32();
    for (Vec3f* v : {&angles, &inTan, &outTan}) {
      v->x = in.F32();
      v->y = in.F32();
      v->z = in.F32();
    }
  }
};

class KeyframerBezierRot_K : public Keyframer_K<KeyBezierRot_K> {
 public:
  bool Load(void** cursor, const char* owner = nullptr);
  // The rotation at time t over keys first .. first + count - 1 as a
  // keyframer of their own (the hint counts from first); the new hint. A
  // range that is empty or does not lie in the array writes nothing and
  // gives the hint back.
  long GetCctValue(long first, long count, float t, Quat& out, long hint) const;
};
