/*
 * Gives zero upward force at every point, so adding the result changes nothing; class setup is
 * that of VolumeAgent_K.
 */
#include "game/objects/FlyUpVolumeAgent_G.h"
#include "engine/core/ClassManager_K.h"

float FlyUpVolumeAgent_G::GetForceVolumes(const Vec3f&) { return 0.0f; }

ABC_CategoryList FlyUpVolumeAgent_G::categories;
BaseObject_K* FlyUpVolumeAgent_G::NewObject() { return NewObjectOf<FlyUpVolumeAgent_G>(); }
void FlyUpVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
