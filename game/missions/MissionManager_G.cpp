#include "game/missions/MissionManager_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* MissionManager_G::NewObject() { return NewObjectOf<MissionManager_G>(); }
