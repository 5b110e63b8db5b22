/*
 * Gives this swarm zone its own category list and factory, while its set-up only runs the swarm
 * zone's.
 */
#include "game/characters/SwarmClamsGroupTriggerZone_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList SwarmClamsGroupTriggerZone_G::categories;

BaseObject_K* SwarmClamsGroupTriggerZone_G::NewObject() { return NewObjectOf<SwarmClamsGroupTriggerZone_G>(); }

void SwarmClamsGroupTriggerZone_G::InitClass() { SwarmGroupTriggerZone_G::InitClass(); }
