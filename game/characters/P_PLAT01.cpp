/*
 * Creates P_PLAT01 objects and passes their class set-up to P_FORWAL.
 */
#include "game/characters/P_PLAT01.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_PLAT01::categories;

BaseObject_K* P_PLAT01::NewObject() { return NewObjectOf<P_PLAT01>(); }

void P_PLAT01::InitClass() { P_FORWAL::InitClass(); }
