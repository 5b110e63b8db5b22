/*
 * Supplies the factory function through which this mover class is instantiated.
 */
#include "game/core/IT_SOURCEENERGYMove_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* IT_SOURCEENERGYMove_G::NewObject() { return NewObjectOf<IT_SOURCEENERGYMove_G>(); }
