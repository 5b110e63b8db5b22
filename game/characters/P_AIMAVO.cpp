/*
 * Creates P_AIMAVO objects and passes their class set-up to P_AIYVAR.
 */
#include "game/characters/P_AIMAVO.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_AIMAVO::categories;

BaseObject_K* P_AIMAVO::NewObject() { return NewObjectOf<P_AIMAVO>(); }

void P_AIMAVO::InitClass() { P_AIYVAR::InitClass(); }
