/*
 * Makes a mover that behaves just as ObjectMove_K does.
 */
#include "game/objects/agents/IT_FishMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* IT_FishMove_G::NewObject() { return NewObjectOf<IT_FishMove_G>(); }
