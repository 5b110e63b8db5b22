/*
 * Creates GroupTriggerZone_G objects and holds their category list; class set-up is passed on to
 * VolumeAgent_K.
 */
#include "game/characters/GroupTriggerZone_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList GroupTriggerZone_G::categories;

BaseObject_K* GroupTriggerZone_G::NewObject() { return NewObjectOf<GroupTriggerZone_G>(); }

void GroupTriggerZone_G::InitClass() { VolumeAgent_K::InitClass(); }
