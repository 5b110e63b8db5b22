/*
 * Defines the impact volume's factory and category list; its class setup is that of VolumeAgent_K.
 */
#include "game/objects/ImpactVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList ImpactVolumeAgent_G::categories;

BaseObject_K* ImpactVolumeAgent_G::NewObject() { return NewObjectOf<ImpactVolumeAgent_G>(); }

void ImpactVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
