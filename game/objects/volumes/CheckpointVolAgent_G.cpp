/*
 * Defines the category list and factory; class setup goes through VolumeDelayedStart_G, its direct
 * base.
 */
#include "game/objects/volumes/CheckpointVolAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList CheckpointVolAgent_G::categories;

BaseObject_K* CheckpointVolAgent_G::NewObject() { return NewObjectOf<CheckpointVolAgent_G>(); }

void CheckpointVolAgent_G::InitClass() { VolumeDelayedStart_G::InitClass(); }
