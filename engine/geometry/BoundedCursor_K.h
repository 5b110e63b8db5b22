#pragma once
// Big-endian reads of a resource record through the load cursor, bounded by
// the class manager's load limit: a read that would pass the limit fails and
// leaves zeros, and so does every read after it, so that a loader checks its
// cursor once where it matters. Without a class manager (or a limit) nothing
// bounds the reads.
#include <cstdint>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Sys_K.h"

struct BoundedCursor_K {
  BoundedCursor_K(void** c, const ClassManager_K* classMgr) : cursor(c), cm(classMgr) {}
  void** cursor;
  const ClassManager_K* cm;
  bool ok = true;

  unsigned long Room() const { return cm ? cm->LoadRoom(*cursor) : ~0ul; }
  bool Has(unsigned long long n) {
    if (ok && Room() < n) ok = false;
    return ok;
  }
  bool Bytes(void* dst, unsigned long n) {
    if (!Has(n)) {
      std::memset(dst, 0, n);
      return false;
    }
    *cursor = Sys_K::MemCpyFrom(dst, *cursor, n);
    return true;
  }
  bool Skip(unsigned long long n) {
    if (!Has(n)) return false;
    *cursor = static_cast<unsigned char*>(*cursor) + n;
    return true;
  }
  // Moves to the limit (nothing when there is none): what follows a refused
  // record starts where the record ends.
  void SkipRest() {
    const unsigned long left = Room();
    if (left != ~0ul) *cursor = static_cast<unsigned char*>(*cursor) + left;
  }
  uint8_t U8() {
    unsigned char b = 0;
    Bytes(&b, 1);
    return b;
  }
  uint16_t U16() {
    unsigned char b[2];
    Bytes(b, 2);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
  }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    unsigned char b[4];
    Bytes(b, 4);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  float F32() {
    const uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  Vec3f V3() {
    const float x = F32();
    const float y = F32();
    return Vec3f(x, y, F32());
  }
  Vec4f V4() {
    const float x = F32();
    const float y = F32();
    const float z = F32();
    return Vec4f(x, y, z, F32());
  }
  // A stored count, refused (ok cleared, 0 returned) when it passes `max` or
  // when its items of itemBytes each cannot fit in what the record holds.
  uint32_t Count(unsigned long itemBytes, uint32_t max) {
    const uint32_t n = U32();
    if (!ok) return 0;
    if (n > max || (itemBytes && n > Room() / itemBytes)) {
      ok = false;
      return 0;
    }
    return n;
  }
};
