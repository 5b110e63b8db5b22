/*
 * Makes the platform agent, whose class set-up is that of AnimatedAgent_K alone.
 */
#include "game/objects/agents/IT_TIMED_PLATFORM_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_TIMED_PLATFORM_G::categories;

BaseObject_K* IT_TIMED_PLATFORM_G::NewObject() { return NewObjectOf<IT_TIMED_PLATFORM_G>(); }

void IT_TIMED_PLATFORM_G::InitClass() { AnimatedAgent_K::InitClass(); }
