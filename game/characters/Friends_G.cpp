#include "game/characters/Friends_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList Friends_G::categories;

BaseObject_K* Friends_G::NewObject() { return NewObjectOf<Friends_G>(); }

void Friends_G::InitClass() { Creatures_G::InitClass(); }
