#include "game/core/LogicAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList LogicAgent_G::categories;

BaseObject_K* LogicAgent_G::NewObject() { return NewObjectOf<LogicAgent_G>(); }

void LogicAgent_G::InitClass() { Agent_K::InitClass(); }
