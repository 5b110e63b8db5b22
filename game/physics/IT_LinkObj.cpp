/*
 * Makes IT_LinkObj objects and holds their category list; class setup is IT_DYNBASE_G's.
 */
#include "game/physics/IT_LinkObj.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_LinkObj::categories;

BaseObject_K* IT_LinkObj::NewObject() { return NewObjectOf<IT_LinkObj>(); }

void IT_LinkObj::InitClass() { IT_DYNBASE_G::InitClass(); }
