/*
 * Defines the factory and category list of SASVolumeAgent_G, with class setup left to
 * VolumeAgent_K.
 */
#include "game/objects/volumes/SASVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList SASVolumeAgent_G::categories;

BaseObject_K* SASVolumeAgent_G::NewObject() { return NewObjectOf<SASVolumeAgent_G>(); }

void SASVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
