/*
 * Creates P_MAVO_M objects and passes their class set-up to P_TIKO.
 */
#include "game/characters/P_MAVO_M.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_MAVO_M::categories;

BaseObject_K* P_MAVO_M::NewObject() { return NewObjectOf<P_MAVO_M>(); }

void P_MAVO_M::InitClass() { P_TIKO::InitClass(); }
