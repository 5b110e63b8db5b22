#pragma once
// The mover of a thrown object that stays linked to its thrower. For now its
// least form: made by name, it does nothing yet.
#include "game/physics/ThrownMove_G.h"

class LinkedThrownMove_G : public ThrownMove_G {
 public:
  static BaseObject_K* NewObject();
};
