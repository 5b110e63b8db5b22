#pragma once
// The console's in-game object set: it places the set's window on screen
// with a cleared depth range, its own camera, projection, viewport and
// scissor, lets the set draw its objects, then gives the renderer its own
// projection and viewport back.
#include "engine/platform/InGameObjects_K.h"

class InGameObjectsGC_K : public InGameObjects_K {
 public:
  static BaseObject_K* NewObject();
  void Draw(const Viewport_K* viewport) override;
  using InGameObjects_K::Draw;
};
