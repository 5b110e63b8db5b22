/*
 * Makes the manipulator through NewObjectOf; its Update leaves everything unchanged.
 */
#include "game/objects/VolumeDelayedStartMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* VolumeDelayedStartMove_G::NewObject() { return NewObjectOf<VolumeDelayedStartMove_G>(); }
