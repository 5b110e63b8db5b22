#include "game/core/LogicLevel_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* LogicLevel_G::NewObject() { return NewObjectOf<LogicLevel_G>(); }
