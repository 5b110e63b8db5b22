#pragma once
// A system font loaded by the font commands. For now it is only a named
// resource (the font list of the system data finds it by name); its glyphs
// and their drawing come with the renderer.
#include "engine/core/BaseObject_K.h"

class Fonts_K;

class Fonts_KHdl : public BaseObject_KHdl {
 public:
  Fonts_KHdl() = default;
  Fonts_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Fonts_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

class Fonts_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();
};
