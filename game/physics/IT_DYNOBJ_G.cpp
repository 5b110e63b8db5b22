/*
 * Makes IT_DYNOBJ_G objects and holds their category list; class setup goes to IT_DYNBASE_G.
 */
#include "game/physics/IT_DYNOBJ_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_DYNOBJ_G::categories;

BaseObject_K* IT_DYNOBJ_G::NewObject() { return NewObjectOf<IT_DYNOBJ_G>(); }

void IT_DYNOBJ_G::InitClass() { IT_DYNBASE_G::InitClass(); }
