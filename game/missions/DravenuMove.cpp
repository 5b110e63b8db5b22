/*
 * Gives the class registration its function for creating DravenuMove objects.
 */
#include "game/missions/DravenuMove.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* DravenuMove::NewObject() { return NewObjectOf<DravenuMove>(); }
