#pragma once
// Keys of a resource reference that steps from key to key (a material
// animation's texture). A key holds the 32-bit handle word: the name id of
// the resource until UpdateLinks turns it into the handle.
#include "engine/animation/Keyframer_K.h"
#include "engine/core/Handle_K.h"

struct KeyHdl_K : Key_K {
  static constexpr unsigned long kStreamBytes = 8;
  uint32_t handle = 0;
  // The stream holds the name id first, then the time.
  void Read(BlockReader_K& in) {
    handle = in.U32();
    time = in.F32();
  }
};

class KeyframerHdl_K : public Keyframer_K<KeyHdl_K> {
 public:
  bool Load(void** cursor, const char* owner = nullptr);
  // Turns each key's name id into the handle of the loaded resource of that
  // name, the null handle when none is loaded.
  void UpdateLinks();
  // Marks the objects that the keys' handles reach.
  void MarkHandles() const;
  // The handle of the key at or before time t, from the hint; the new hint.
  // With no keys nothing is written and the hint comes back.
  long GetValue(float t, BaseObject_KHdl& out, long hint) const;
};
