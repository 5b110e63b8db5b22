/*
 * Defines the category list and factory of the swarm zone; its set-up runs the group zone's.
 */
#include "game/characters/SwarmGroupTriggerZone_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList SwarmGroupTriggerZone_G::categories;

BaseObject_K* SwarmGroupTriggerZone_G::NewObject() { return NewObjectOf<SwarmGroupTriggerZone_G>(); }

void SwarmGroupTriggerZone_G::InitClass() { GroupTriggerZone_G::InitClass(); }
