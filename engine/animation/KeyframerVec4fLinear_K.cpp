/*
 * Interpolates x, y and z of four-component float keys along straight lines, with w handled apart.
 */
#include "engine/animation/KeyframerVec4fLinear_K.h"

bool KeyframerVec4fLinear_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, owner, "KeyframerVec4fLinear_K");
}

long KeyframerVec4fLinear_K::GetValue(float t, Vec4f& out, long hint) const {
  const long n = GetNbKeys();
  if (n == 0) return hint;
  const KeyVec4fLinear_K* keys = GetArrayPtr();
  const KeySpan_K span = SeekHeld(keys, n, t, hint);
  const float* a = keys[span.key].value;
  // At the very start of an interval the key itself, with its own w.
  if (!span.between || span.s == 0.0f) {
    out = Vec4f(a[0], a[1], a[2], a[3]);
  } else {
    const float* b = keys[span.key + 1].value;
    const float s = span.s;
    // Neither key's w is blended: keys with w 0 and 0.5 still give 1 between them, so w can jump
    // at a key's own time.
    out = Vec4f(a[0] + (b[0] - a[0]) * s, a[1] + (b[1] - a[1]) * s, a[2] + (b[2] - a[2]) * s, 1.0f);
  }
  return span.hint;
}
