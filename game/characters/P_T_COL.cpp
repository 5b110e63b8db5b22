/*
 * Creates P_T_COL objects and passes their class set-up to P_FORWAL.
 */
#include "game/characters/P_T_COL.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_T_COL::categories;

BaseObject_K* P_T_COL::NewObject() { return NewObjectOf<P_T_COL>(); }

void P_T_COL::InitClass() { P_FORWAL::InitClass(); }
