#pragma once
// An occluder: a shape of the level that hides what lies behind it from the
// cameras. For now it is a resource with the spline-zone reset; its shape and
// the occlusion test come later.
#include "engine/core/BaseObject_K.h"

class Occluder_K;

class Occluder_KHdl : public BaseObject_KHdl {
 public:
  Occluder_KHdl() = default;
  Occluder_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Occluder_K* GetPtr() const;
};

class Occluder_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();
  virtual void Reset();
};
