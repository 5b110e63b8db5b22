/*
 * Makes SaveVolumeAgent_G objects and holds their category list; class setup goes to
 * VolumeDelayedStart_G.
 */
#include "game/objects/volumes/SaveVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList SaveVolumeAgent_G::categories;

BaseObject_K* SaveVolumeAgent_G::NewObject() { return NewObjectOf<SaveVolumeAgent_G>(); }

void SaveVolumeAgent_G::InitClass() { VolumeDelayedStart_G::InitClass(); }
