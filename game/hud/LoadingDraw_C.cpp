/*
 * Supplies the factory through which the loading screen is made by name.
 */
#include "game/hud/LoadingDraw_C.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* LoadingDraw_C::NewObject() { return NewObjectOf<LoadingDraw_C>(); }
