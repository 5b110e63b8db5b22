#include "game/core/LevelManipulator_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* LevelManipulator_G::NewObject() { return NewObjectOf<LevelManipulator_G>(); }
