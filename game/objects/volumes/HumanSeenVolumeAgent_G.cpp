/*
 * Makes HumanSeenVolumeAgent_G objects and holds their category list; class setup goes to their
 * base, DetectVolumeAgent_G.
 */
#include "game/objects/volumes/HumanSeenVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList HumanSeenVolumeAgent_G::categories;

BaseObject_K* HumanSeenVolumeAgent_G::NewObject() { return NewObjectOf<HumanSeenVolumeAgent_G>(); }

void HumanSeenVolumeAgent_G::InitClass() { DetectVolumeAgent_G::InitClass(); }
