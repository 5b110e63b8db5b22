/*
 * Creates P_AIYVAR objects and passes their class set-up to P_YVARK.
 */
#include "game/characters/P_AIYVAR.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_AIYVAR::categories;

BaseObject_K* P_AIYVAR::NewObject() { return NewObjectOf<P_AIYVAR>(); }

void P_AIYVAR::InitClass() { P_YVARK::InitClass(); }
