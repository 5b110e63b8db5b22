/*
 * Defines the level-change volume's factory and category list; its class setup is that of
 * VolumeAgent_K.
 */
#include "game/objects/ChangeLevelVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList ChangeLevelVolumeAgent_G::categories;

BaseObject_K* ChangeLevelVolumeAgent_G::NewObject() { return NewObjectOf<ChangeLevelVolumeAgent_G>(); }

void ChangeLevelVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
