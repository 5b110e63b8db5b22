#include "game/objects/Ropes_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* Ropes_G::NewObject() { return NewObjectOf<Ropes_G>(); }
