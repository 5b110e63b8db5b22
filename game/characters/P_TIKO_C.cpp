/*
 * Creates P_TIKO_C objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_TIKO_C.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_TIKO_C::categories;

BaseObject_K* P_TIKO_C::NewObject() { return NewObjectOf<P_TIKO_C>(); }

void P_TIKO_C::InitClass() { Player_G::InitClass(); }
