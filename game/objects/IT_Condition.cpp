#include "game/objects/IT_Condition.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* IT_Condition::NewObject() { return NewObjectOf<IT_Condition>(); }
