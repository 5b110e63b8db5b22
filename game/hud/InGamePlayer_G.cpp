#include "game/hud/InGamePlayer_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* InGamePlayer_G::NewObject() { return NewObjectOf<InGamePlayer_G>(); }
