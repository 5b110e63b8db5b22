#include "game/characters/EnemyGenerator_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* EnemyGenerator_G::NewObject() { return NewObjectOf<EnemyGenerator_G>(); }
