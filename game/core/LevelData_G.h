#pragma once
// One declared level of the catalogue, with its missions and progress. For now
// its least form: made by name, it does nothing yet.
#include "engine/core/BaseObject_K.h"

class LevelData_G : public BaseObject_K {
 public:
  static BaseObject_K* NewObject();

  // Forgets the level's progress; there is none to forget yet.
  void ResetAdvancement() {}
};
