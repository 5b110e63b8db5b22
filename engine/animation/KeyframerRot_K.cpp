/*
 * Stores rotations as 16-bit quaternions and evaluates them over the whole track or a range of
 * keys. Set encodes a key; Eval decodes the one or two keys found and turns between them with
 * KeySlerp.
 */
#include "engine/animation/KeyframerRot_K.h"

#include "engine/core/Trigo_K.h"

void KeyRot_K::Set(const Quat& r) {
  const float c[4] = {r.x, r.y, r.z, r.w};
  for (int i = 0; i < 4; ++i) {
    // A unit quaternion's components lie far inside the 16 bits; anything
    // else (not a number among them) is held there rather than converted
    // past the integer's range.
    const float v = 2000.0f * c[i] + 0.5f;
    // Not a number is the one value unequal to itself; it fails both range tests below and would
    // otherwise reach the cast.
    if (v != v)
      q[i] = 0;
    else if (v <= -32768.0f)
      q[i] = -32768;
    else if (v >= 32767.0f)
      q[i] = 32767;
    else
      q[i] = static_cast<int16_t>(static_cast<int32_t>(v));
  }
}

Quat KeySlerp(const Quat& q0, const Quat& q1in, float s) {
  if (s == 0.0f) return q0;
  if (s == 1.0f) return q1in;
  Quat q1 = q1in;
  float d = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
  // Rounded components can push the product slightly past 1, outside the arc cosine's domain.
  d = Clamp(d, -1.0f, 1.0f);
  // A quaternion and its negative are the same rotation, so flipping q1 picks the shorter arc: d =
  // -0.5 becomes 0.5, an angle of 60 degrees instead of 120.
  if (d < 0.0f) {
    d = -d;
    q1 = Quat(-q1.x, -q1.y, -q1.z, -q1.w);
  }
  // At d = 1 the angle is 0 and its sine cannot be divided by, hence the linear blend below.
  if (d < 1.0f) {
    const float theta = O_ACos(d);
    const float k = 1.0f / O_Sin(theta);
    const float a = O_Sin((1.0f - s) * theta) * k;
    const float b = O_Sin(s * theta) * k;
    return Quat(q0.x * a + q1.x * b, q0.y * a + q1.y * b, q0.z * a + q1.z * b, q0.w * a + q1.w * b);
  }
  const float a = 1.0f - s;
  Quat r(q0.x * a + q1.x * s, q0.y * a + q1.y * s, q0.z * a + q1.z * s, q0.w * a + q1.w * s);
  r.Normalize();
  return r;
}

bool KeyframerRot_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, nullptr, owner, "KeyframerRot_K");
}

long KeyframerRot_K::Eval(const KeyRot_K* keys, long n, float t, Quat& out, long hint) {
  const KeySpan_K span = Seek(keys, n, t, hint);
  const Quat a = keys[span.key].Get();
  out = span.between ? KeySlerp(a, keys[span.key + 1].Get(), span.s) : a;
  return span.hint;
}

long KeyframerRot_K::GetValue(float t, Quat& out, long hint) const {
  const long n = GetNbKeys();
  return n == 0 ? hint : Eval(GetArrayPtr(), n, t, out, hint);
}

long KeyframerRot_K::GetCctValue(long first, long count, float t, Quat& out, long hint) const {
  if (!HasRange(first, count)) return hint;
  return Eval(GetArrayPtr() + first, count, t, out, hint);
}
