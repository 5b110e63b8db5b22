#include "game/physics/PhysicWorld_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* PhysicWorld_G::NewObject() { return NewObjectOf<PhysicWorld_G>(); }
