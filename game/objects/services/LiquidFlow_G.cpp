/*
 * Makes the stream object; reading and dropping streams do nothing.
 */
#include "game/objects/services/LiquidFlow_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* LiquidFlow_G::NewObject() { return NewObjectOf<LiquidFlow_G>(); }
