/*
 * Makes FXVolumeAgent_G objects and holds their category list, leaving class setup to
 * VolumeAgent_K.
 */
#include "game/objects/volumes/FXVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList FXVolumeAgent_G::categories;

BaseObject_K* FXVolumeAgent_G::NewObject() { return NewObjectOf<FXVolumeAgent_G>(); }

void FXVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
