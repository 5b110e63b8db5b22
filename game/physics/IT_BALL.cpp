/*
 * Defines IT_BALL's factory and category list; class setup goes to IT_DYNBASE_G.
 */
#include "game/physics/IT_BALL.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_BALL::categories;

BaseObject_K* IT_BALL::NewObject() { return NewObjectOf<IT_BALL>(); }

void IT_BALL::InitClass() { IT_DYNBASE_G::InitClass(); }
