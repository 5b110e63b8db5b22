/*
 * Defines the category list and factory of the class, with InitClass passing straight to
 * VolumeAgent_K.
 */
#include "game/objects/volumes/ConditionVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList ConditionVolumeAgent_G::categories;

BaseObject_K* ConditionVolumeAgent_G::NewObject() { return NewObjectOf<ConditionVolumeAgent_G>(); }

void ConditionVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
