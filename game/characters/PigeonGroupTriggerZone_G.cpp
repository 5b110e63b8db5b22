/*
 * Defines the zone's own category list and its factory; class set-up goes straight to the swarm
 * zone's.
 */
#include "game/characters/PigeonGroupTriggerZone_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList PigeonGroupTriggerZone_G::categories;

BaseObject_K* PigeonGroupTriggerZone_G::NewObject() { return NewObjectOf<PigeonGroupTriggerZone_G>(); }

void PigeonGroupTriggerZone_G::InitClass() { SwarmGroupTriggerZone_G::InitClass(); }
