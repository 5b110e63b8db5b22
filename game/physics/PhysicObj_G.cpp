/*
 * Supplies the factory function that makes plain PhysicObj_G movers.
 */
#include "game/physics/PhysicObj_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* PhysicObj_G::NewObject() { return NewObjectOf<PhysicObj_G>(); }
