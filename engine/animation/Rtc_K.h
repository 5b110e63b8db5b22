#pragma once
// A cut-scene resource. For now it is only a named resource (the system
// cut-scene list finds it by name); its tracks and playing come with the
// animation subsystem.
#include "engine/core/BaseObject_K.h"

class Rtc_K;

class Rtc_KHdl : public BaseObject_KHdl {
 public:
  Rtc_KHdl() = default;
  Rtc_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Rtc_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

class Rtc_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();
};
