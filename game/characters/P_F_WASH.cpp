/*
 * Creates P_F_WASH objects and passes their class set-up to P_FORWAL.
 */
#include "game/characters/P_F_WASH.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_F_WASH::categories;

BaseObject_K* P_F_WASH::NewObject() { return NewObjectOf<P_F_WASH>(); }

void P_F_WASH::InitClass() { P_FORWAL::InitClass(); }
