/*
 * Finds the keys around a time, decodes their fixed-point values and blends them linearly; a time
 * not between two keys takes one key's value.
 */
#include "engine/animation/KeyframerFloatLinearComp_K.h"

bool KeyframerFloatLinearComp_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, owner, "KeyframerFloatLinearComp_K");
}

long KeyframerFloatLinearComp_K::GetValue(float t, float& out, long hint) const {
  const long n = GetNbKeys();
  if (n == 0) return hint;
  const KeyFloatLinearComp_K* keys = GetArrayPtr();
  const KeySpan_K span = SeekHeld(keys, n, t, hint);
  const float a = KeyDecomp(keys[span.key].value);
  if (!span.between) {
    out = a;
  } else {
    const float b = KeyDecomp(keys[span.key + 1].value);
    // Raw values 4096 and 8192 decode to 1 and 2, so s = 0.25 gives 1.25.
    out = a + (b - a) * span.s;
  }
  return span.hint;
}
