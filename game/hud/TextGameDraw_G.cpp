/*
 * Supplies the factory through which the text display is made by name.
 */
#include "game/hud/TextGameDraw_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* TextGameDraw_G::NewObject() { return NewObjectOf<TextGameDraw_G>(); }
