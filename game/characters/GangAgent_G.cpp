/*
 * Creates GangAgent_G objects and holds their category list; class set-up goes to
 * LightVolAnimatedAgent_K.
 */
#include "game/characters/GangAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList GangAgent_G::categories;

BaseObject_K* GangAgent_G::NewObject() { return NewObjectOf<GangAgent_G>(); }

void GangAgent_G::InitClass() { LightVolAnimatedAgent_K::InitClass(); }
