/*
 * Defines the light volume's factory and category list; its class setup is that of VolumeAgent_K.
 */
#include "game/objects/LightVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList LightVolumeAgent_G::categories;

BaseObject_K* LightVolumeAgent_G::NewObject() { return NewObjectOf<LightVolumeAgent_G>(); }

void LightVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
