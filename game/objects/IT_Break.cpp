#include "game/objects/IT_Break.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_Break::categories;

BaseObject_K* IT_Break::NewObject() { return NewObjectOf<IT_Break>(); }

void IT_Break::InitClass() { Agent_K::InitClass(); }
