#include "game/objects/PointJump_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* PointJump_G::NewObject() { return NewObjectOf<PointJump_G>(); }
