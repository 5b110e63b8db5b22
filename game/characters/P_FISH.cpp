/*
 * Creates P_FISH objects and passes their class set-up to Player_G.
 */
#include "game/characters/P_FISH.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_FISH::categories;

BaseObject_K* P_FISH::NewObject() { return NewObjectOf<P_FISH>(); }

void P_FISH::InitClass() { Player_G::InitClass(); }
