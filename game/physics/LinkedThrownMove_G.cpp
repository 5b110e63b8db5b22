/*
 * Supplies the factory function that makes LinkedThrownMove_G objects.
 */
#include "game/physics/LinkedThrownMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* LinkedThrownMove_G::NewObject() { return NewObjectOf<LinkedThrownMove_G>(); }
