/*
 * Makes the smell trail object by name of its class through NewObjectOf.
 */
#include "game/objects/Smell_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* Smell_G::NewObject() { return NewObjectOf<Smell_G>(); }
