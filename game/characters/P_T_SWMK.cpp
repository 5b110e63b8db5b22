/*
 * Creates P_T_SWMK objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_T_SWMK.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_T_SWMK::categories;

BaseObject_K* P_T_SWMK::NewObject() { return NewObjectOf<P_T_SWMK>(); }

void P_T_SWMK::InitClass() { Player_G::InitClass(); }
