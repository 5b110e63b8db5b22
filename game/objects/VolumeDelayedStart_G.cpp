/*
 * Holds this class's own category list and leaves class set-up to VolumeAgent_K, adding nothing to
 * it.
 */
#include "game/objects/VolumeDelayedStart_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList VolumeDelayedStart_G::categories;

BaseObject_K* VolumeDelayedStart_G::NewObject() { return NewObjectOf<VolumeDelayedStart_G>(); }

void VolumeDelayedStart_G::InitClass() { VolumeAgent_K::InitClass(); }
