/*
 * Defines the category list, the factory and the counter, starting at zero, that each default
 * construction raises by one.
 */
#include "game/objects/volumes/CameraFxVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList CameraFxVolumeAgent_G::categories;
long CameraFxVolumeAgent_G::CounterCameraFxVolumeAgent_G = 0;

BaseObject_K* CameraFxVolumeAgent_G::NewObject() { return NewObjectOf<CameraFxVolumeAgent_G>(); }

void CameraFxVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
