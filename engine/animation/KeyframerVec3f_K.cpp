/*
 * Evaluates three-component float keys as cubic Hermite curves, searching forward from the
 * caller's hint.
 */
#include "engine/animation/KeyframerVec3f_K.h"

bool KeyframerVec3f_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, owner, "KeyframerVec3f_K");
}

long KeyframerVec3f_K::GetValue(float t, Vec3f& out, long hint) const {
  const long n = GetNbKeys();
  if (n == 0) return hint;
  const KeyVec3f_K* keys = GetArrayPtr();
  const KeySpan_K span = SeekHeld(keys, n, t, hint);
  const KeyVec3f_K& a = keys[span.key];
  // A held track or a search that ended at the last key takes the key unchanged, and its tangents
  // are ignored.
  if (!span.between) {
    out = a.value;
  } else {
    const KeyVec3f_K& b = keys[span.key + 1];
    out = KeyHermite(a.value, a.outTan, b.value, b.inTan, span.s);
  }
  return span.hint;
}
