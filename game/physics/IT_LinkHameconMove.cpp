/*
 * Supplies the factory function that makes IT_LinkHameconMove objects.
 */
#include "game/physics/IT_LinkHameconMove.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* IT_LinkHameconMove::NewObject() { return NewObjectOf<IT_LinkHameconMove>(); }
