/*
 * Creates HoveringGroupTriggerZone_G objects and holds their category list; class set-up goes
 * through GroupTriggerZone_G to VolumeAgent_K.
 */
#include "game/characters/HoveringGroupTriggerZone_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList HoveringGroupTriggerZone_G::categories;

BaseObject_K* HoveringGroupTriggerZone_G::NewObject() { return NewObjectOf<HoveringGroupTriggerZone_G>(); }

void HoveringGroupTriggerZone_G::InitClass() { GroupTriggerZone_G::InitClass(); }
