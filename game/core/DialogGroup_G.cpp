#include "game/core/DialogGroup_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* DialogGroup_G::NewObject() { return NewObjectOf<DialogGroup_G>(); }

// Saying the lines comes later; until then their order is kept.
void DialogGroup_G::RandomizeTT() {}

long DialogGroup_G::GetTT() {
  const long n = textIds.GetSize();
  if (n <= 0) return -1;
  ttIndex = (ttIndex + 1) % n;
  return textIds[ttIndex];
}
