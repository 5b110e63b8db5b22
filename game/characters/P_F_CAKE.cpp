/*
 * Creates P_F_CAKE objects and passes their class set-up to P_FORWAL.
 */
#include "game/characters/P_F_CAKE.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_F_CAKE::categories;

BaseObject_K* P_F_CAKE::NewObject() { return NewObjectOf<P_F_CAKE>(); }

void P_F_CAKE::InitClass() { P_FORWAL::InitClass(); }
