/*
 * Defines the category list and factory of the class; InitClass just forwards to VolumeAgent_K.
 */
#include "game/objects/volumes/BehindCameraAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList BehindCameraAgent_G::categories;

BaseObject_K* BehindCameraAgent_G::NewObject() { return NewObjectOf<BehindCameraAgent_G>(); }

void BehindCameraAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
