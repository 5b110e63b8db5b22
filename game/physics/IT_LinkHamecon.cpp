/*
 * Defines the factory and category list of IT_LinkHamecon, with class setup left to IT_DYNBASE_G.
 */
#include "game/physics/IT_LinkHamecon.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_LinkHamecon::categories;

BaseObject_K* IT_LinkHamecon::NewObject() { return NewObjectOf<IT_LinkHamecon>(); }

void IT_LinkHamecon::InitClass() { IT_DYNBASE_G::InitClass(); }
