#pragma once
// The wandering paths of a level. For now its least form: made by name, it
// does nothing yet.
#include "engine/core/BaseObject_K.h"

class WanderingPath_G : public BaseObject_K {
 public:
  static BaseObject_K* NewObject();
};
