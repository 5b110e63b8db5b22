/*
 * Supplies the factory function through which this manipulator class is instantiated.
 */
#include "game/core/InGameFX_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* InGameFX_G::NewObject() { return NewObjectOf<InGameFX_G>(); }
