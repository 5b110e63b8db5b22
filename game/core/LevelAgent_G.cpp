#include "game/core/LevelAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList LevelAgent_G::categories;

BaseObject_K* LevelAgent_G::NewObject() { return NewObjectOf<LevelAgent_G>(); }

void LevelAgent_G::InitClass() { Agent_K::InitClass(); }
