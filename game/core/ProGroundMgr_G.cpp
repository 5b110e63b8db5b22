#include "game/core/ProGroundMgr_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* ProGroundMgr_G::NewObject() { return NewObjectOf<ProGroundMgr_G>(); }
