/*
 * Evaluates a three-component track: a search from the hint picks the key, and the value is either
 * copied from it or blended towards the next.
 */
#include "engine/animation/KeyframerExtVec3f_K.h"

bool KeyframerExtVec3f_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, owner, "KeyframerExtVec3f_K");
}

long KeyframerExtVec3f_K::GetValue(float t, Vec3f& out, long hint) const {
  const long n = GetNbKeys();
  if (n == 0) return hint;
  const KeyExtVec3f_K* keys = GetArrayPtr();
  const KeySpan_K span = Seek(keys, n, t, hint);
  const KeyExtVec3f_K& a = keys[span.key];
  // A holding key keeps its value right up to the next key, so its tangents and the fraction go
  // unused.
  if (!span.between || (a.flags & KeyExtVec3f_K::kHoldKey)) {
    out = a.value;
  } else {
    const KeyExtVec3f_K& b = keys[span.key + 1];
    out = KeyHermite(a.value, a.outTan, b.value, b.inTan, span.s);
  }
  return span.hint;
}
