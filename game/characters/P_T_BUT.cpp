/*
 * Creates P_T_BUT objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_T_BUT.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_T_BUT::categories;

BaseObject_K* P_T_BUT::NewObject() { return NewObjectOf<P_T_BUT>(); }

void P_T_BUT::InitClass() { Player_G::InitClass(); }
