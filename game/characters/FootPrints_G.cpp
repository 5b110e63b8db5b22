#include "game/characters/FootPrints_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* FootPrints_G::NewObject() { return NewObjectOf<FootPrints_G>(); }
