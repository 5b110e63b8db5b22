#include "game/menus/MemoryCardManager_C.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* MemoryCardManager_C::NewObject() { return NewObjectOf<MemoryCardManager_C>(); }
