#include "game/core/LevelData_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* LevelData_G::NewObject() { return NewObjectOf<LevelData_G>(); }
