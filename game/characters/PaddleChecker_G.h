#pragma once
// Watches which pads are connected and binds them to the players. For now its
// least form: made by name, it does nothing yet.
#include "engine/core/Manipulator_K.h"

class PaddleChecker_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
  // Player i reads pad i; the pads' reading itself comes later.
  void SetBasicInputs() {}
};
