/*
 * Supplies the factory function that makes a prompt manipulator on demand.
 */
#include "game/hud/ActionHelper_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* ActionHelper_G::NewObject() { return NewObjectOf<ActionHelper_G>(); }
