/*
 * Evaluates a linear float track whose keys are scaled on reading, so a key must hold 4096 to give
 * 1.
 */
#include "engine/animation/KeyframerFloatLinear_K.h"

long KeyframerFloatLinear_K::GetValue(float t, float& out, long hint) const {
  const long n = GetNbKeys();
  if (n == 0) return hint;
  const KeyFloatLinear_K* keys = GetArrayPtr();
  const KeySpan_K span = SeekHeld(keys, n, t, hint);
  const float a = keys[span.key].value * kKeyComp;
  if (!span.between) {
    out = a;
  } else {
    const float b = keys[span.key + 1].value * kKeyComp;
    out = a + (b - a) * span.s;
  }
  return span.hint;
}
