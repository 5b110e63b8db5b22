/*
 * Interpolates two-component keys along straight lines: GetValue searches forward from the
 * caller's hint, while GetDerivate gives the slope of the interval it finds from the first key on.
 */
#include "engine/animation/KeyframerVec2fLinear_K.h"

bool KeyframerVec2fLinear_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, owner, "KeyframerVec2fLinear_K");
}

long KeyframerVec2fLinear_K::GetValue(float t, Vec2f& out, long hint) const {
  const long n = GetNbKeys();
  if (n == 0) return hint;
  const KeyVec2fLinear_K* keys = GetArrayPtr();
  const KeySpan_K span = SeekHeld(keys, n, t, hint);
  const Vec2f& a = keys[span.key].value;
  // False when held or when the search ended at the last key, so keys[span.key + 1] is read only
  // if that key exists.
  if (!span.between) {
    out = a;
  } else {
    const Vec2f& b = keys[span.key + 1].value;
    out = Vec2f(a.x + (b.x - a.x) * span.s, a.y + (b.y - a.y) * span.s);
  }
  return span.hint;
}

void KeyframerVec2fLinear_K::GetDerivate(float t, Vec2f& out) const {
  out = Vec2f(0.0f, 0.0f);
  const long n = GetNbKeys();
  if (n == 0 || IsHeld()) return;
  const KeyVec2fLinear_K* keys = GetArrayPtr();
  const KeySpan_K span = Seek(keys, n, t, 1);
  if (!span.between) return;
  const KeyVec2fLinear_K& a = keys[span.key];
  const KeyVec2fLinear_K& b = keys[span.key + 1];
  // Never zero: Seek accepts an interval only when a.time <= t < b.time. Values 1 and 3 over 0.5 s
  // give a rate of 4.
  const float dt = b.time - a.time;
  out = Vec2f((b.value.x - a.value.x) / dt, (b.value.y - a.value.y) / dt);
}
