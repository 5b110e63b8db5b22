#include "game/characters/VibrationManager_C.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* VibrationManager_C::NewObject() { return NewObjectOf<VibrationManager_C>(); }
