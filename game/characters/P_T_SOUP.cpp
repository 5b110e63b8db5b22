/*
 * Creates P_T_SOUP objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_T_SOUP.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_T_SOUP::categories;

BaseObject_K* P_T_SOUP::NewObject() { return NewObjectOf<P_T_SOUP>(); }

void P_T_SOUP::InitClass() { Player_G::InitClass(); }
