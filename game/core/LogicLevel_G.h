#pragma once
// One step of the story. For now its least form: made by name, it does nothing
// yet.
#include "engine/core/BaseObject_K.h"

class LogicLevel_G : public BaseObject_K {
 public:
  static BaseObject_K* NewObject();
};
