/*
 * Creates the group mover through the class manager's object template.
 */
#include "game/characters/CreaturesGroupMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* CreaturesGroupMove_G::NewObject() { return NewObjectOf<CreaturesGroupMove_G>(); }
