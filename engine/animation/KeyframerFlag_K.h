#pragma once
// Keys of a 32-bit flag word that steps from key to key (a material
// animation's flag words).
#include "engine/animation/Keyframer_K.h"

struct KeyFlag_K : Key_K {
  static constexpr unsigned long kStreamBytes = 8;
  uint32_t flags = 0;
  void Read(BlockReader_K& in) {
    time = in.F32();
    flags = in.U32();
  }
};

class KeyframerFlag_K : public Keyframer_K<KeyFlag_K> {
 public:
  bool Load(void** cursor, const char* owner = nullptr);
  // The word of the key at or before time t, from the hint; the new hint.
  // With no keys nothing is written and the hint comes back.
  long GetValue(float t, unsigned long& out, long hint) const;
};
