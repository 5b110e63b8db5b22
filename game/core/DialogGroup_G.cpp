#include "game/core/DialogGroup_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* DialogGroup_G::NewObject() { return NewObjectOf<DialogGroup_G>(); }

// Saying the lines comes later; until then their order is kept.
void DialogGroup_G::RandomizeTT() {}
