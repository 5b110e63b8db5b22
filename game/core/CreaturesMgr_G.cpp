#include "game/core/CreaturesMgr_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* CreaturesMgr_G::NewObject() { return NewObjectOf<CreaturesMgr_G>(); }
