#pragma once
// The stored progress of one level. For now its least form: made by name, it
// does nothing yet.
#include "engine/core/BaseObject_K.h"

class LevelAdvancement_G : public BaseObject_K {
 public:
  static BaseObject_K* NewObject();
};
