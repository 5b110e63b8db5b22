/*
 * Makes the group agent with AnimatedAgent_K's class set-up, and starts the shared animation
 * length at 0.
 */
#include "game/objects/agents/PLTF02_GROUP.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList PLTF02_GROUP::categories;
float PLTF02_GROUP::animDefaultDuration = 0.0f;

BaseObject_K* PLTF02_GROUP::NewObject() { return NewObjectOf<PLTF02_GROUP>(); }

void PLTF02_GROUP::InitClass() { AnimatedAgent_K::InitClass(); }
