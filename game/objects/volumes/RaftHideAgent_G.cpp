/*
 * Makes RaftHideAgent_G objects and holds their category list, leaving class setup to
 * VolumeAgent_K.
 */
#include "game/objects/volumes/RaftHideAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList RaftHideAgent_G::categories;

BaseObject_K* RaftHideAgent_G::NewObject() { return NewObjectOf<RaftHideAgent_G>(); }

void RaftHideAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
