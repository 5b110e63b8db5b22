/*
 * Creates P_T_BKD objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_T_BKD.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_T_BKD::categories;

BaseObject_K* P_T_BKD::NewObject() { return NewObjectOf<P_T_BKD>(); }

void P_T_BKD::InitClass() { Player_G::InitClass(); }
