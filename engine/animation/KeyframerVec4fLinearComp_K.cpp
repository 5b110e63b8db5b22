/*
 * Decodes four-component fixed-point keys and interpolates all four components along straight
 * lines.
 */
#include "engine/animation/KeyframerVec4fLinearComp_K.h"

bool KeyframerVec4fLinearComp_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, owner, "KeyframerVec4fLinearComp_K");
}

long KeyframerVec4fLinearComp_K::GetValue(float t, Vec4f& out, long hint) const {
  const long n = GetNbKeys();
  if (n == 0) return hint;
  const KeyVec4fLinearComp_K* keys = GetArrayPtr();
  const KeySpan_K span = SeekHeld(keys, n, t, hint);
  const int16_t* a = keys[span.key].value;
  float v[4];
  for (int i = 0; i < 4; ++i) v[i] = KeyDecomp(a[i]);
  if (span.between) {
    const int16_t* b = keys[span.key + 1].value;
    // v[i] still holds the first key's value on the right-hand side. Stored 4096 and 8192 decode
    // to 1 and 2, so s = 0.25 gives 1.25.
    for (int i = 0; i < 4; ++i) v[i] += (KeyDecomp(b[i]) - v[i]) * span.s;
  }
  out = Vec4f(v[0], v[1], v[2], v[3]);
  return span.hint;
}
