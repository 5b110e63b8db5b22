/*
 * Defines the light volume's factory and class setup, and a query that reports no volume and nulls
 * the caller's pointer if given.
 */
#include "game/objects/volumes/LightVolumeAgent_G.h"
#include "engine/core/ClassManager_K.h"

bool LightVolumeAgent_G::GetSmallestLightVolume(SeadZone_K&, LightVolumeAgent_G** found, const Sphere_K&) {
  if (found) *found = nullptr;
  return false;
}

ABC_CategoryList LightVolumeAgent_G::categories;
BaseObject_K* LightVolumeAgent_G::NewObject() { return NewObjectOf<LightVolumeAgent_G>(); }
void LightVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
