/*
 * Creates FleeCollisionVolumeAgent_G objects and holds their category list; the class set-up is
 * passed straight on to VolumeAgent_K.
 */
#include "game/characters/FleeCollisionVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList FleeCollisionVolumeAgent_G::categories;

BaseObject_K* FleeCollisionVolumeAgent_G::NewObject() { return NewObjectOf<FleeCollisionVolumeAgent_G>(); }

void FleeCollisionVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
