/*
 * Creates P_F_CREP objects and passes their class set-up to P_FORWAL.
 */
#include "game/characters/P_F_CREP.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_F_CREP::categories;

BaseObject_K* P_F_CREP::NewObject() { return NewObjectOf<P_F_CREP>(); }

void P_F_CREP::InitClass() { P_FORWAL::InitClass(); }
