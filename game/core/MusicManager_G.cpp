#include "game/core/MusicManager_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* MusicManager_G::NewObject() { return NewObjectOf<MusicManager_G>(); }
