#include "game/objects/WanderingPath_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* WanderingPath_G::NewObject() { return NewObjectOf<WanderingPath_G>(); }
