/*
 * Creates P_YVARK objects and passes their class set-up to P_TIKO.
 */
#include "game/characters/P_YVARK.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_YVARK::categories;

BaseObject_K* P_YVARK::NewObject() { return NewObjectOf<P_YVARK>(); }

void P_YVARK::InitClass() { P_TIKO::InitClass(); }
