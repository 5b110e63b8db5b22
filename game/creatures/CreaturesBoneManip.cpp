#include "game/creatures/CreaturesBoneManip.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* CreaturesBoneManip::NewObject() { return NewObjectOf<CreaturesBoneManip>(); }
