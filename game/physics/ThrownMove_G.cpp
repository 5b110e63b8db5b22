/*
 * Makes a ThrownMove_G through NewObjectOf, for creation by class name.
 */
#include "game/physics/ThrownMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* ThrownMove_G::NewObject() { return NewObjectOf<ThrownMove_G>(); }
