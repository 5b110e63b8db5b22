/*
 * Creates the ball mover and adds no behaviour to LodMove_K.
 */
#include "game/objects/IT_BallWalkMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* IT_BallWalkMove_G::NewObject() { return NewObjectOf<IT_BallWalkMove_G>(); }
