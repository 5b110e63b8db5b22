/*
 * Holds the factory that makes this manipulator as a base object.
 */
#include "game/characters/PaddleChecker_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* PaddleChecker_G::NewObject() { return NewObjectOf<PaddleChecker_G>(); }
