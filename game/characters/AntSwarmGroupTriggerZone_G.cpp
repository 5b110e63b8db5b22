/*
 * Gives the class its own category list, and otherwise runs the swarm trigger zone's class setup.
 */
#include "game/characters/AntSwarmGroupTriggerZone_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList AntSwarmGroupTriggerZone_G::categories;

BaseObject_K* AntSwarmGroupTriggerZone_G::NewObject() { return NewObjectOf<AntSwarmGroupTriggerZone_G>(); }

void AntSwarmGroupTriggerZone_G::InitClass() { SwarmGroupTriggerZone_G::InitClass(); }
