/*
 * Evaluates a rotation track over a range of its keys: the three Euler angles are interpolated as
 * a vector, and the quaternion is built only from the result.
 */
#include "engine/animation/KeyframerBezierRot_K.h"

bool KeyframerBezierRot_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, nullptr, owner, "KeyframerBezierRot_K");
}

long KeyframerBezierRot_K::GetCctValue(long first, long count, float t, Quat& out, long hint) const {
  if (!HasRange(first, count)) return hint;
  const KeyBezierRot_K* keys = GetArrayPtr() + first;
  const KeySpan_K span = Seek(keys, count, t, hint);
  // span.key counts from first, because keys already points there.
  const KeyBezierRot_K& a = keys[span.key];
  Vec3f angles = a.angles;
  if (span.between) {
    const KeyBezierRot_K& b = keys[span.key + 1];
    angles = KeyHermite(a.angles, a.outTan, b.angles, b.inTan, span.s);
  }
  out.SetEular(angles);
  return span.hint;
}
