/*
 * Provides IT_Stone_G with its factory and category list, passing class setup to IT_DYNBASE_G.
 */
#include "game/physics/IT_Stone_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_Stone_G::categories;

BaseObject_K* IT_Stone_G::NewObject() { return NewObjectOf<IT_Stone_G>(); }

void IT_Stone_G::InitClass() { IT_DYNBASE_G::InitClass(); }
