/*
 * Creates P_TIKO_S objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_TIKO_S.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_TIKO_S::categories;

BaseObject_K* P_TIKO_S::NewObject() { return NewObjectOf<P_TIKO_S>(); }

void P_TIKO_S::InitClass() { Player_G::InitClass(); }
