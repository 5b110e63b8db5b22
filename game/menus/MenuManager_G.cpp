#include "game/menus/MenuManager_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* MenuManager_G::NewObject() { return NewObjectOf<MenuManager_G>(); }
