#include "game/core/IT_SOUND.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList IT_SOUND::categories;

BaseObject_K* IT_SOUND::NewObject() { return NewObjectOf<IT_SOUND>(); }

void IT_SOUND::InitClass() { Agent_K::InitClass(); }
