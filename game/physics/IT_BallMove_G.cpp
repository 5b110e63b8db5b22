/*
 * Provides the factory through which IT_BallMove_G objects are made.
 */
#include "game/physics/IT_BallMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* IT_BallMove_G::NewObject() { return NewObjectOf<IT_BallMove_G>(); }
