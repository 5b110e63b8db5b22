/*
 * Creates P_FORWAL objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_FORWAL.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_FORWAL::categories;

BaseObject_K* P_FORWAL::NewObject() { return NewObjectOf<P_FORWAL>(); }

void P_FORWAL::InitClass() { Player_G::InitClass(); }
