/*
 * Provides PlatformCameraAgent_G with its factory and category list; its class setup is that of
 * VolumeAgent_K.
 */
#include "game/objects/volumes/PlatformCameraAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList PlatformCameraAgent_G::categories;

BaseObject_K* PlatformCameraAgent_G::NewObject() { return NewObjectOf<PlatformCameraAgent_G>(); }

void PlatformCameraAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
