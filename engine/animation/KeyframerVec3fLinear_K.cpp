/*
 * Interpolates three-component float keys along straight lines, searching forward from the
 * caller's hint.
 */
#include "engine/animation/KeyframerVec3fLinear_K.h"

bool KeyframerVec3fLinear_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, owner, "KeyframerVec3fLinear_K");
}

long KeyframerVec3fLinear_K::GetValue(float t, Vec3f& out, long hint) const {
  const long n = GetNbKeys();
  if (n == 0) return hint;
  const KeyVec3fLinear_K* keys = GetArrayPtr();
  const KeySpan_K span = SeekHeld(keys, n, t, hint);
  const Vec3f& a = keys[span.key].value;
  // Key + 1 is read only when between is set; at the last key it would lie outside the array.
  out = span.between ? a + (keys[span.key + 1].value - a) * span.s : a;
  return span.hint;
}
