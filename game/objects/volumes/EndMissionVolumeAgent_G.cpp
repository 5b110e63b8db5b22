/*
 * Defines the factory and category list of EndMissionVolumeAgent_G, and hands class setup to
 * VolumeDelayedStart_G.
 */
#include "game/objects/volumes/EndMissionVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList EndMissionVolumeAgent_G::categories;

BaseObject_K* EndMissionVolumeAgent_G::NewObject() { return NewObjectOf<EndMissionVolumeAgent_G>(); }

void EndMissionVolumeAgent_G::InitClass() { VolumeDelayedStart_G::InitClass(); }
