/*
 * Creates the collectable mover and defines the class-wide frame flag, which starts clear.
 */
#include "game/objects/IT_COLLECTMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* IT_COLLECTMove_G::NewObject() { return NewObjectOf<IT_COLLECTMove_G>(); }

bool IT_COLLECTMove_G::factorDone = false;
