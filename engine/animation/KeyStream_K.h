#pragma once
// Reading of a track's stream form at the load cursor, shared by every
// keyframer and the message track: big-endian words read only within what
// the record being loaded still holds, the check that a stored count of
// records fits in it, and the one report of a refused track.
#include <cstdint>

#include "engine/core/Name_K.h"

class KeyStream_K {
 public:
  explicit KeyStream_K(void** cursor) : cursor_(cursor) {}

  // Bytes left before the load limit (unbounded without a class manager).
  unsigned long Room() const;
  // False, with nothing read, when the record is too short.
  bool U16(uint16_t& v);
  bool U32(uint32_t& v);
  // A 4-byte name id.
  bool Name(Name_K& out);
  // Whether count records of recordBytes each fit in what is left, and in an
  // array of at most maxCount elements.
  bool Fits(uint32_t count, unsigned long recordBytes, long maxCount) const;
  // Copies n bytes out (the caller checked the room) and moves on.
  void Bytes(void* dst, unsigned long n);

  // "<owner>: <what> refused (<why>), left empty" on the console (without
  // the owner's part when there is none).
  static void Refuse(const char* owner, const char* what, const char* why);

 private:
  void** cursor_;
};

