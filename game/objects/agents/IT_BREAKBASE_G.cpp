/*
 * Supplies the factory and class set-up of a plain breakable agent, both handed on to engine code.
 */
#include "game/objects/agents/IT_BREAKBASE_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_BREAKBASE_G::categories;

BaseObject_K* IT_BREAKBASE_G::NewObject() { return NewObjectOf<IT_BREAKBASE_G>(); }

void IT_BREAKBASE_G::InitClass() { Agent_K::InitClass(); }
