#pragma once
// A sound resource as the animation messages see it: something the sound
// manager plays, fades and stops on a node, with a flag byte. Its samples
// and playing come with the sound system.
#include <cstdint>

#include "engine/core/BaseObject_K.h"

class Sound_K : public ResourceObject_K {
 public:
  // Bits of the flag byte.
  enum : uint8_t {
    SF_FADE_ON_STOP = 0x2,  // stopped by an animation message with a 1 s fade
  };
  uint8_t GetFlags() const { return flags_; }
  void SetFlags(uint8_t f) { flags_ = f; }

 private:
  uint8_t flags_ = 0;
};

class Sound_KHdl : public BaseObject_KHdl {
 public:
  Sound_KHdl() = default;
  Sound_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Sound_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
