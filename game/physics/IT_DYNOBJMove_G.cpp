/*
 * Provides the factory through which IT_DYNOBJMove_G objects are made.
 */
#include "game/physics/IT_DYNOBJMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* IT_DYNOBJMove_G::NewObject() { return NewObjectOf<IT_DYNOBJMove_G>(); }
