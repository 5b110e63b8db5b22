#pragma once
// Bounded reads of a big-endian resource record through the load cursor: a
// read that would pass the loader's limit fails, and every later read fails
// too, so that a loader checks once at the end.
#include <cstdint>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Sys_K.h"
#include "engine/core/CoreGlobals_K.h"

struct RecordCursor_K {
  explicit RecordCursor_K(void** c) : cursor(c) {}
  void** cursor;
  bool ok = true;

  unsigned long Room() const { return gCore->ClassMgr ? gCore->ClassMgr->LoadRoom(*cursor) : ~0ul; }
  bool Has(unsigned long n) {
    if (ok && Room() < n) ok = false;
    return ok;
  }
  // A failed read leaves zeros in dst.
  bool Bytes(void* dst, unsigned long n) {
    if (!Has(n)) {
      std::memset(dst, 0, n);
      return false;
    }
    *cursor = Sys_K::MemCpyFrom(dst, *cursor, n);
    return true;
  }
  bool Skip(unsigned long n) {
    if (!Has(n)) return false;
    *cursor = static_cast<unsigned char*>(*cursor) + n;
    return true;
  }
  uint32_t U32() {
    unsigned char b[4] = {0, 0, 0, 0};
    if (!Bytes(b, 4)) return 0;
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  }
  uint16_t U16() {
    unsigned char b[2] = {0, 0};
    Bytes(b, 2);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
  }
  uint8_t U8() {
    unsigned char b = 0;
    Bytes(&b, 1);
    return b;
  }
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
  BaseObject_KHdl Link() {
    BaseObject_KHdl h;
    h.SetWord(U32());
    return h;
  }
  // A stored count, refused when its items of itemBytes each cannot fit in
  // what the record still holds.
  bool Count(uint32_t& n, unsigned long itemBytes) {
    n = U32();
    if (!ok) return false;
    if (itemBytes && n > Room() / itemBytes) ok = false;
    if (!ok) n = 0;
    return ok;
  }
};
