#include "game/objects/IT_BallWalk_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_BallWalk_G::categories;

BaseObject_K* IT_BallWalk_G::NewObject() { return NewObjectOf<IT_BallWalk_G>(); }

void IT_BallWalk_G::InitClass() { MovingAgent_K::InitClass(); }
