#include "game/core/Game_SoundMgr.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* Game_SoundMgr::NewObject() { return NewObjectOf<Game_SoundMgr>(); }
