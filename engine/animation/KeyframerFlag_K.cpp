/*
 * Finds the key for a time and hands out its flag word whole, leaving the fraction between keys
 * unused.
 */
#include "engine/animation/KeyframerFlag_K.h"

bool KeyframerFlag_K::Load(void** cursor, const char* owner) {
  return LoadStream(cursor, nullptr, owner, "KeyframerFlag_K");
}

long KeyframerFlag_K::GetValue(float t, unsigned long& out, long hint) const {
  const long n = GetNbKeys();
  if (n == 0) return hint;
  const KeySpan_K span = Seek(GetArrayPtr(), n, t, hint);
  out = (*this)[span.key].flags;
  return span.hint;
}
