#pragma once
// The described menu's twin: "FONT" picks the system's big or small font,
// "BITMAP" names a system object, item texts are used as they stand, and the
// lines not placed by a centre start at the description's start line.
#include "engine/platform/Menu2D_K.h"

using Menu3DItem = Menu2DItem;

class Menu3D_K : public Menu2D_K {
 public:
  static BaseObject_K* NewObject();
  Menu3D_K();
};
