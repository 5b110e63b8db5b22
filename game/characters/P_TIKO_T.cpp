/*
 * Creates P_TIKO_T objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_TIKO_T.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_TIKO_T::categories;

BaseObject_K* P_TIKO_T::NewObject() { return NewObjectOf<P_TIKO_T>(); }

void P_TIKO_T::InitClass() { Player_G::InitClass(); }
