/*
 * Gives the class its own category list, while its class setup is the base's.
 */
#include "game/camera/CameraAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList CameraAgent_G::categories;

BaseObject_K* CameraAgent_G::NewObject() { return NewObjectOf<CameraAgent_G>(); }

void CameraAgent_G::InitClass() { CameraAgent_K::InitClass(); }
