/*
 * Makes WakeUpDynVolAgent_G objects and holds their category list; class setup is left to
 * VolumeAgent_K.
 */
#include "game/objects/volumes/WakeUpDynVolAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList WakeUpDynVolAgent_G::categories;

BaseObject_K* WakeUpDynVolAgent_G::NewObject() { return NewObjectOf<WakeUpDynVolAgent_G>(); }

void WakeUpDynVolAgent_G::InitClass() { VolumeAgent_K::InitClass(); }
