/*
 * Makes a mover that adds nothing to ObjectThrow_K's behaviour.
 */
#include "game/objects/agents/IT_CarryingMove.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* IT_CarryingMove::NewObject() { return NewObjectOf<IT_CarryingMove>(); }
