#pragma once
// A group of in-game dialogue lines said on one event, with its countdown. For
// now its least form: made by name, it does nothing yet.
#include "engine/core/BaseObject_K.h"

class DialogGroup_G : public BaseObject_K {
 public:
  static BaseObject_K* NewObject();

  // Seconds until the group may speak again; the script manager counts it
  // down every frame while it is above 0.
  float timer = 0.0f;
};
