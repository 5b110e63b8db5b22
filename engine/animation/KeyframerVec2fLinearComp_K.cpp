/*
 * Loads and evaluates a two-component track, decoding the fixed-point pairs of the keys around a
 * time and blending both components by the same fraction.
 */
#include "engine/animation/KeyframerVec2fLinearComp_K.h"

bool KeyframerVec2fLinearComp_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, owner, "KeyframerVec2fLinearComp_K");
}

long KeyframerVec2fLinearComp_K::GetValue(float t, Vec2f& out, long hint) const {
  const long n = GetNbKeys();
  if (n == 0) return hint;
  const KeyVec2fLinearComp_K* keys = GetArrayPtr();
  const KeySpan_K span = SeekHeld(keys, n, t, hint);
  const int16_t* a = keys[span.key].value;
  const Vec2f va(KeyDecomp(a[0]), KeyDecomp(a[1]));
  if (!span.between) {
    out = va;
  } else {
    const int16_t* b = keys[span.key + 1].value;
    const Vec2f vb(KeyDecomp(b[0]), KeyDecomp(b[1]));
    // Raw pairs (0, 4096) and (4096, 4096) with s = 0.5 give (0.5, 1).
    out = Vec2f(va.x + (vb.x - va.x) * span.s, va.y + (vb.y - va.y) * span.s);
  }
  return span.hint;
}
