#pragma once
// A picture in memory that the engine can draw into. For now it carries only
// the line drawing that the zone maps use for their map view, which draws
// nothing yet; the pixels, formats and file output come with the renderer.
#include "engine/core/BaseObject_K.h"
#include "engine/core/Math3D_K.h"

class Bitmap_K : public ResourceObject_K {
 public:
  virtual void DrawLine(const Vec2f& from, const Vec2f& to, const Color& color);
};
