/*
 * Creates P_T_WCCT objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_T_WCCT.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_T_WCCT::categories;

BaseObject_K* P_T_WCCT::NewObject() { return NewObjectOf<P_T_WCCT>(); }

void P_T_WCCT::InitClass() { Player_G::InitClass(); }
