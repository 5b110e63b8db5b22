/*
 * Creates P_F_POTA objects and passes their class set-up to P_FORWAL.
 */
#include "game/characters/P_F_POTA.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_F_POTA::categories;

BaseObject_K* P_F_POTA::NewObject() { return NewObjectOf<P_F_POTA>(); }

void P_F_POTA::InitClass() { P_FORWAL::InitClass(); }
