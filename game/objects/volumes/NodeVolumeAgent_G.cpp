/*
 * Makes NodeVolumeAgent_G objects and holds their category list; class setup goes straight to
 * VolumeAgent_K.
 */
#include "game/objects/volumes/NodeVolumeAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList NodeVolumeAgent_G::categories;

BaseObject_K* NodeVolumeAgent_G::NewObject() { return NewObjectOf<NodeVolumeAgent_G>(); }

void NodeVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
