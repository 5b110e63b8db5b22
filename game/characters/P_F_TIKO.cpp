/*
 * Creates P_F_TIKO objects and passes their class set-up to P_FORWAL.
 */
#include "game/characters/P_F_TIKO.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_F_TIKO::categories;

BaseObject_K* P_F_TIKO::NewObject() { return NewObjectOf<P_F_TIKO>(); }

void P_F_TIKO::InitClass() { P_FORWAL::InitClass(); }
