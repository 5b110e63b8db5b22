/*
 * Creates the smell service; Begin and End have empty bodies.
 */
#include "game/objects/services/Smell_G.h"
#include "engine/core/ClassManager_K.h"

void Smell_G::Begin() {}
void Smell_G::End() {}

BaseObject_K* Smell_G::NewObject() { return NewObjectOf<Smell_G>(); }
