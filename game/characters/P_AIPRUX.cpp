/*
 * Creates P_AIPRUX objects and passes their class set-up to P_AIYVAR.
 */
#include "game/characters/P_AIPRUX.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_AIPRUX::categories;

BaseObject_K* P_AIPRUX::NewObject() { return NewObjectOf<P_AIPRUX>(); }

void P_AIPRUX::InitClass() { P_AIYVAR::InitClass(); }
