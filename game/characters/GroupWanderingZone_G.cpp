/*
 * Creates GroupWanderingZone_G objects and holds their category list; class set-up is passed on to
 * VolumeAgent_K.
 */
#include "game/characters/GroupWanderingZone_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList GroupWanderingZone_G::categories;

BaseObject_K* GroupWanderingZone_G::NewObject() { return NewObjectOf<GroupWanderingZone_G>(); }

void GroupWanderingZone_G::InitClass() { VolumeAgent_K::InitClass(); }
