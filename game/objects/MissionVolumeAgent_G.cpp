#include "game/objects/MissionVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList MissionVolumeAgent_G::categories;

BaseObject_K* MissionVolumeAgent_G::NewObject() { return NewObjectOf<MissionVolumeAgent_G>(); }

void MissionVolumeAgent_G::InitClass() { VolumeDelayedStart_G::InitClass(); }
