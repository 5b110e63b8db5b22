/*
 * Creates P_SOUP01 objects and passes their class set-up to P_FORWAL.
 */
#include "game/characters/P_SOUP01.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_SOUP01::categories;

BaseObject_K* P_SOUP01::NewObject() { return NewObjectOf<P_SOUP01>(); }

void P_SOUP01::InitClass() { P_FORWAL::InitClass(); }
