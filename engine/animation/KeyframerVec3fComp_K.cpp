/*
 * Stores three-component keys as 16-bit fixed point and evaluates them as Hermite curves; GetValue
 * and GetCctValue check that there are keys, then share Eval.
 */
#include "engine/animation/KeyframerVec3fComp_K.h"

void KeyVec3fComp_K::Set(const Vec3f& v, const Vec3f& in, const Vec3f& out) {
  const Vec3f* from[3] = {&v, &in, &out};
  int16_t* to[3] = {value, inTan, outTan};
  for (int k = 0; k < 3; ++k) {
    // For example 1.5 is stored as 6144, and 9.0 is held at 32767, just under 8.
    to[k][0] = KeyComp(from[k]->x);
    to[k][1] = KeyComp(from[k]->y);
    to[k][2] = KeyComp(from[k]->z);
  }
}

bool KeyframerVec3fComp_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, owner, "KeyframerVec3fComp_K");
}

long KeyframerVec3fComp_K::Eval(const KeyVec3fComp_K* keys, long n, float t, Vec3f& out, long hint) const {
  // Needs n >= 1, which both callers check first.
  const KeySpan_K span = SeekHeld(keys, n, t, hint);
  const KeyVec3fComp_K& a = keys[span.key];
  if (!span.between) {
    out = KeyDecomp(a.value);
  } else {
    const KeyVec3fComp_K& b = keys[span.key + 1];
    auto at = [&](int i) {
      // The curve leaves a by its out-tangent and reaches b by its in-tangent; a's inTan and b's
      // outTan play no part here.
      return KeyHermite(KeyDecomp(a.value[i]), KeyDecomp(a.outTan[i]), KeyDecomp(b.value[i]), KeyDecomp(b.inTan[i]),
                        span.s);
    };
    out = Vec3f(at(0), at(1), at(2));
  }
  return span.hint;
}

long KeyframerVec3fComp_K::GetValue(float t, Vec3f& out, long hint) const {
  const long n = GetNbKeys();
  return n == 0 ? hint : Eval(GetArrayPtr(), n, t, out, hint);
}

long KeyframerVec3fComp_K::GetCctValue(long first, long count, float t, Vec3f& out, long hint) const {
  if (!HasRange(first, count)) return hint;
  // Moving the pointer makes key first the search's key 0, so hints from different ranges must not
  // be mixed.
  return Eval(GetArrayPtr() + first, count, t, out, hint);
}
