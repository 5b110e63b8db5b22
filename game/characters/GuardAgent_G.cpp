#include "game/characters/GuardAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList GuardAgent_G::categories;

BaseObject_K* GuardAgent_G::NewObject() { return NewObjectOf<GuardAgent_G>(); }

void GuardAgent_G::InitClass() { AnimatedAgent_K::InitClass(); }
