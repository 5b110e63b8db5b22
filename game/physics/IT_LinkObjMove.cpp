/*
 * Supplies the factory function that makes IT_LinkObjMove objects.
 */
#include "game/physics/IT_LinkObjMove.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* IT_LinkObjMove::NewObject() { return NewObjectOf<IT_LinkObjMove>(); }
