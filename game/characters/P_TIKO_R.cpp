/*
 * Creates P_TIKO_R objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_TIKO_R.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_TIKO_R::categories;

BaseObject_K* P_TIKO_R::NewObject() { return NewObjectOf<P_TIKO_R>(); }

void P_TIKO_R::InitClass() { Player_G::InitClass(); }
