/*
 * Makes the agent and, at class set-up, runs just MovingAgent_K's own InitClass.
 */
#include "game/objects/agents/IT_FISH_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_FISH_G::categories;

BaseObject_K* IT_FISH_G::NewObject() { return NewObjectOf<IT_FISH_G>(); }

void IT_FISH_G::InitClass() { MovingAgent_K::InitClass(); }
