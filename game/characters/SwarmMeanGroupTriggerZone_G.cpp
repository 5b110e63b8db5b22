/*
 * Gives this swarm zone a separate category list and factory; its set-up only forwards to the
 * swarm zone's.
 */
#include "game/characters/SwarmMeanGroupTriggerZone_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList SwarmMeanGroupTriggerZone_G::categories;

BaseObject_K* SwarmMeanGroupTriggerZone_G::NewObject() { return NewObjectOf<SwarmMeanGroupTriggerZone_G>(); }

void SwarmMeanGroupTriggerZone_G::InitClass() { SwarmGroupTriggerZone_G::InitClass(); }
