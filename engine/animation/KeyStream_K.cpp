/*
 * Reads big-endian values through a shared cursor, checking the room left first. A read that does
 * not fit returns false and leaves cursor and output untouched.
 */
#include "engine/animation/KeyStream_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Sys_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"

// Without a class manager the room counts as unlimited.
unsigned long KeyStream_K::Room() const { return gCore->ClassMgr ? gCore->ClassMgr->LoadRoom(*cursor_) : ~0ul; }

bool KeyStream_K::U16(uint16_t& v) {
  if (Room() < 2) return false;
  unsigned char b[2];
  *cursor_ = Sys_K::MemCpyFrom(b, *cursor_, 2);
  v = static_cast<uint16_t>((b[0] << 8) | b[1]);
  return true;
}

bool KeyStream_K::U32(uint32_t& v) {
  if (Room() < 4) return false;
  unsigned char b[4];
  *cursor_ = Sys_K::MemCpyFrom(b, *cursor_, 4);
  v = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  return true;
}

bool KeyStream_K::Name(Name_K& out) {
  uint32_t id = 0;
  if (!U32(id)) return false;
  out = Name_K::FromID(id);
  return true;
}

bool KeyStream_K::Fits(uint32_t count, unsigned long recordBytes, long maxCount) const {
  // Dividing the room avoids the overflow that count * recordBytes could cause.
  return count <= static_cast<uint32_t>(maxCount) && count <= Room() / recordBytes;
}

// Checks nothing itself; callers must establish the room first.
void KeyStream_K::Bytes(void* dst, unsigned long n) { *cursor_ = Sys_K::MemCpyFrom(dst, *cursor_, n); }

// Only reports; emptying the object is the caller's part.
void KeyStream_K::Refuse(const char* owner, const char* what, const char* why) {
  if (owner)
    ConsoleSink_K::PrintErrorString(0, "%s: %s refused (%s), left empty", owner, what, why);
  else
    ConsoleSink_K::PrintErrorString(0, "%s refused (%s), left empty", what, why);
}
