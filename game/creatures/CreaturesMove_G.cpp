#include "game/creatures/CreaturesMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* CreaturesMove_G::NewObject() { return NewObjectOf<CreaturesMove_G>(); }
