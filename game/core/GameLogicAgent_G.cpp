#include "game/core/GameLogicAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList GameLogicAgent_G::categories;

BaseObject_K* GameLogicAgent_G::NewObject() { return NewObjectOf<GameLogicAgent_G>(); }

void GameLogicAgent_G::InitClass() { LogicAgent_G::InitClass(); }
