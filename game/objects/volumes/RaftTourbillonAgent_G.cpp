/*
 * Makes RaftTourbillonAgent_G objects and holds their category list; class setup is handed on to
 * VolumeAgent_K.
 */
#include "game/objects/volumes/RaftTourbillonAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList RaftTourbillonAgent_G::categories;

BaseObject_K* RaftTourbillonAgent_G::NewObject() { return NewObjectOf<RaftTourbillonAgent_G>(); }

void RaftTourbillonAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
