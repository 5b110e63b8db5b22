#pragma once
// The save slots and the files in the console's memory. For now its least
// form: made by name, it does nothing yet.
#include "engine/core/Manipulator_K.h"

class MemoryCardManager_C : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};
