#include "game/characters/Player_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList Player_G::categories;

BaseObject_K* Player_G::NewObject() { return NewObjectOf<Player_G>(); }

void Player_G::InitClass() { Friends_G::InitClass(); }
