#pragma once
// A group of in-game dialogue lines said on one event, with its countdown. For
// now it keeps what the data scripts declare; saying the lines comes later.
#include "engine/core/BaseObject_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"

class DialogGroup_G : public BaseObject_K {
 public:
  static BaseObject_K* NewObject();

  // Seconds until the group may speak again; the script manager counts it
  // down every frame while it is above 0.
  float timer = 0.0f;
  Name_K nameId;
  // The four reals of its declaration, in order.
  float values[4] = {0, 0, 0, 0};
  bool flag = false;
  DynArray_K<long, 32> textIds;
  // Shuffles the order in which the lines are said.
  void RandomizeTT();
};
