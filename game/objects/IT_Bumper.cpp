#include "game/objects/IT_Bumper.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_Bumper::categories;

BaseObject_K* IT_Bumper::NewObject() { return NewObjectOf<IT_Bumper>(); }

void IT_Bumper::InitClass() { LightVolAnimatedAgent_K::InitClass(); }
