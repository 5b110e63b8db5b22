/*
 * Creates P_TIKO objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_TIKO.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_TIKO::categories;

BaseObject_K* P_TIKO::NewObject() { return NewObjectOf<P_TIKO>(); }

void P_TIKO::InitClass() { Player_G::InitClass(); }
