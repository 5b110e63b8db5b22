/*
 * Makes IT_DYNBASE_G objects, holds their category list and passes class setup to BaseAgent_G.
 */
#include "game/physics/IT_DYNBASE_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_DYNBASE_G::categories;

BaseObject_K* IT_DYNBASE_G::NewObject() { return NewObjectOf<IT_DYNBASE_G>(); }

void IT_DYNBASE_G::InitClass() { BaseAgent_G::InitClass(); }
