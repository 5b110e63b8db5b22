/*
 * Creates the agent's objects and hands its class set-up to StreamAgent_K, adding no step.
 */
#include "game/core/StreamGameAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList StreamGameAgent_G::categories;

BaseObject_K* StreamGameAgent_G::NewObject() { return NewObjectOf<StreamGameAgent_G>(); }

void StreamGameAgent_G::InitClass() { StreamAgent_K::InitClass(); }
