/*
 * Supplies the factory through which the creatures' display is made by name.
 */
#include "game/hud/InGameCreatures_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* InGameCreatures_G::NewObject() { return NewObjectOf<InGameCreatures_G>(); }
