#include "game/core/ItemMgr_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* ItemMgr_G::NewObject() { return NewObjectOf<ItemMgr_G>(); }
