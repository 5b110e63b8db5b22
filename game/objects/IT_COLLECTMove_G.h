#pragma once
// The mover of a collectable. For now its least form: made by name, it does
// nothing yet.
#include "engine/agents/ObjectMove_K.h"

class IT_COLLECTMove_G : public ObjectMove_K {
 public:
  static BaseObject_K* NewObject();

  // Set once a frame by the first collectable that works out its factor;
  // the script manager clears it every frame.
  static bool factorDone;
};
