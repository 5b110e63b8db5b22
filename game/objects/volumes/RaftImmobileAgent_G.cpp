/*
 * Defines the factory and category list of RaftImmobileAgent_G, and passes class setup to
 * VolumeAgent_K.
 */
#include "game/objects/volumes/RaftImmobileAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList RaftImmobileAgent_G::categories;

BaseObject_K* RaftImmobileAgent_G::NewObject() { return NewObjectOf<RaftImmobileAgent_G>(); }

void RaftImmobileAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
