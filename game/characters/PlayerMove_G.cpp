#include "game/characters/PlayerMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* PlayerMove_G::NewObject() { return NewObjectOf<PlayerMove_G>(); }
