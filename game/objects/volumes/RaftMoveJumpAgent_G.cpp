/*
 * Provides RaftMoveJumpAgent_G with a factory and a category list; class setup is VolumeAgent_K's.
 */
#include "game/objects/volumes/RaftMoveJumpAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList RaftMoveJumpAgent_G::categories;

BaseObject_K* RaftMoveJumpAgent_G::NewObject() { return NewObjectOf<RaftMoveJumpAgent_G>(); }

void RaftMoveJumpAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
