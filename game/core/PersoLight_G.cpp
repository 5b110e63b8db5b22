#include "game/core/PersoLight_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* PersoLight_G::NewObject() { return NewObjectOf<PersoLight_G>(); }
