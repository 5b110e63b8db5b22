/*
 * Makes EvenementVolAgent_G objects and holds their category list; class setup goes to
 * VolumeDelayedStart_G.
 */
#include "game/objects/volumes/EvenementVolAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList EvenementVolAgent_G::categories;

BaseObject_K* EvenementVolAgent_G::NewObject() { return NewObjectOf<EvenementVolAgent_G>(); }

void EvenementVolAgent_G::InitClass() { VolumeDelayedStart_G::InitClass(); }
