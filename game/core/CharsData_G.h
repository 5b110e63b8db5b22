#pragma once
// One declared playable character. For now its least form: made by name, it
// does nothing yet.
#include "engine/core/BaseObject_K.h"

class CharsData_G : public BaseObject_K {
 public:
  static BaseObject_K* NewObject();
};
