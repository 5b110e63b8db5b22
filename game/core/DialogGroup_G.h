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
  // The line said last.
  long ttIndex = 0;
  // The reals of the declaration by their use: the chance that a request
  // is taken (0 to 1), the seconds before the hero says any other line, the
  // seconds before the group speaks again, and the delay before the line.
  float Chance() const { return values[0]; }
  float Cooldown() const { return values[1]; }
  float RepeatTime() const { return values[2]; }
  float Delay() const { return values[3]; }
  // Moves to the next line (back to the first after the last) and gives its
  // text id; -1 for a group without lines.
  long GetTT();
  // Shuffles the order in which the lines are said.
  void RandomizeTT();
};
