#include "game/creatures/Creatures_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList Creatures_G::categories;

BaseObject_K* Creatures_G::NewObject() { return NewObjectOf<Creatures_G>(); }

void Creatures_G::InitClass() { BaseAgent_G::InitClass(); }
