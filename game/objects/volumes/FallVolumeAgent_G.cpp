/*
 * Provides FallVolumeAgent_G with its factory and category list, with class setup passed to
 * VolumeAgent_K.
 */
#include "game/objects/volumes/FallVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList FallVolumeAgent_G::categories;

BaseObject_K* FallVolumeAgent_G::NewObject() { return NewObjectOf<FallVolumeAgent_G>(); }

void FallVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
