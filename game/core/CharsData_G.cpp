/*
 * Makes the record that Decl_AddCharacter fills with a class name.
 */
#include "game/core/CharsData_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* CharsData_G::NewObject() { return NewObjectOf<CharsData_G>(); }
