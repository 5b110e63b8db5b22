#include "game/core/MenuLogicAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList MenuLogicAgent_G::categories;

BaseObject_K* MenuLogicAgent_G::NewObject() { return NewObjectOf<MenuLogicAgent_G>(); }

void MenuLogicAgent_G::InitClass() { LogicAgent_G::InitClass(); }
