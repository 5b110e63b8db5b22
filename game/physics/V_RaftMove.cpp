/*
 * Makes a V_RaftMove through NewObjectOf, for creation by class name.
 */
#include "game/physics/V_RaftMove.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* V_RaftMove::NewObject() { return NewObjectOf<V_RaftMove>(); }
