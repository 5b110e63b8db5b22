#include "game/core/GameParticleMgr_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* GameParticleMgr_G::NewObject() { return NewObjectOf<GameParticleMgr_G>(); }
