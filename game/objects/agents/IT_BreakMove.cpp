/*
 * Holds the factory that makes the manipulator.
 */
#include "game/objects/agents/IT_BreakMove.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* IT_BreakMove::NewObject() { return NewObjectOf<IT_BreakMove>(); }
