/*
 * Loads and evaluates a track of 16-bit fixed-point values; the public readers only check for keys
 * or a valid range and share one evaluator, which can also tell the curve's direction.
 */
#include "engine/animation/KeyframerFloatComp_K.h"

bool KeyframerFloatComp_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, owner, "KeyframerFloatComp_K");
}

long KeyframerFloatComp_K::Eval(const KeyFloatComp_K* keys, long n, float t, float& out, bool* rising,
                                long hint) const {
  const KeySpan_K span = SeekHeld(keys, n, t, hint);
  const KeyFloatComp_K& a = keys[span.key];
  if (!span.between) {
    out = KeyDecomp(a.value);
    // The raw tangent is enough here, since scaling by 1/4096 keeps its sign.
    if (rising) *rising = span.atEnd ? a.inTan >= 0 : true;
    return span.hint;
  }
  const KeyFloatComp_K& b = keys[span.key + 1];
  const float p0 = KeyDecomp(a.value), m0 = KeyDecomp(a.outTan);
  const float p1 = KeyDecomp(b.value), m1 = KeyDecomp(b.inTan);
  const float s = span.s;
  // The Hermite curve as a polynomial in s: with p0 = 0, p1 = 1 and flat tangents, a2 = 3 and a3 =
  // -2, so s = 0.5 gives 0.5.
  const float a2 = 3.0f * (p1 - p0) - 2.0f * m0 - m1;
  const float a3 = 2.0f * (p0 - p1) + m0 + m1;
  out = ((a3 * s + a2) * s + m0) * s + p0;
  // The derivative by s, where a flat point counts as rising; in the same example it is 3 - 1.5 =
  // 1.5.
  if (rising) *rising = m0 + 2.0f * a2 * s + 3.0f * a3 * s * s >= 0.0f;
  return span.hint;
}

long KeyframerFloatComp_K::GetValue(float t, float& out, long hint) const {
  const long n = GetNbKeys();
  return n == 0 ? hint : Eval(GetArrayPtr(), n, t, out, nullptr, hint);
}

long KeyframerFloatComp_K::GetValue(float t, float& out, bool& rising, long hint) const {
  const long n = GetNbKeys();
  return n == 0 ? hint : Eval(GetArrayPtr(), n, t, out, &rising, hint);
}

long KeyframerFloatComp_K::GetCctValue(long first, long count, float t, float& out, long hint) const {
  if (!HasRange(first, count)) return hint;
  return Eval(GetArrayPtr() + first, count, t, out, nullptr, hint);
}
