/*
 * Creates GuardMove_G manipulators, whose update leaves everything as it is.
 */
#include "game/characters/GuardMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* GuardMove_G::NewObject() { return NewObjectOf<GuardMove_G>(); }
