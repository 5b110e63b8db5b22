#pragma once
// Runs the pads' rumble; the vibrations option switches it on. For now its
// least form: made by name, it takes the calls and plays nothing yet.
#include <cstdint>

#include "engine/core/Manipulator_K.h"

class ABC_Agent;

class VibrationManager_C : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
  void Play(ABC_Agent* player, long pattern, unsigned char strength);
  void StopVibration(ABC_Agent* player);
  void StopAllVibrations();

  // Follows the vibrations option.
  uint8_t enabled = 0;
};
