#pragma once
// A sound resource. The engine reads only its flag byte: bit 0x2 marks a
// sound that an animation stops with a fade rather than at once. Its voices,
// samples and play settings belong to the sound manager of the platform.
#include <cstdint>

#include "engine/core/BaseObject_K.h"

class Sound_K : public ResourceObject_K {
 public:
  enum : uint8_t { SF_FADE_ON_STOP = 0x2 };

  static BaseObject_K* NewObject();

  uint8_t GetSoundFlag() const { return flag_; }
  void SetSoundFlag(uint8_t flag) { flag_ = flag; }

 private:
  uint8_t flag_ = 0;
};

class Sound_KHdl : public BaseObject_KHdl {
 public:
  Sound_KHdl() = default;
  Sound_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Sound_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
