#include "game/core/LevelAdvancement_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* LevelAdvancement_G::NewObject() { return NewObjectOf<LevelAdvancement_G>(); }
