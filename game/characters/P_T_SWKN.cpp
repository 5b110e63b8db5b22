/*
 * Creates P_T_SWKN objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_T_SWKN.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_T_SWKN::categories;

BaseObject_K* P_T_SWKN::NewObject() { return NewObjectOf<P_T_SWKN>(); }

void P_T_SWKN::InitClass() { Player_G::InitClass(); }
