/*
 * Loads and evaluates a float track, giving one key's value as stored or a curve between two keys.
 */
#include "engine/animation/KeyframerFloat_K.h"

bool KeyframerFloat_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, owner, "KeyframerFloat_K");
}

long KeyframerFloat_K::GetValue(float t, float& out, long hint) const {
  const long n = GetNbKeys();
  if (n == 0) return hint;
  const KeyFloat_K* keys = GetArrayPtr();
  const KeySpan_K span = SeekHeld(keys, n, t, hint);
  const KeyFloat_K& a = keys[span.key];
  if (!span.between) {
    out = a.value;
  } else {
    const KeyFloat_K& b = keys[span.key + 1];
    // Only the tangents facing the span matter: the outgoing one of a and the incoming one of b.
    out = KeyHermite(a.value, a.outTan, b.value, b.inTan, span.s);
  }
  return span.hint;
}
