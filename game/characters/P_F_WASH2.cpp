/*
 * Creates P_F_WASH2 objects and passes their class set-up to P_F_WASH.
 */
#include "game/characters/P_F_WASH2.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList P_F_WASH2::categories;

BaseObject_K* P_F_WASH2::NewObject() { return NewObjectOf<P_F_WASH2>(); }

void P_F_WASH2::InitClass() { P_F_WASH::InitClass(); }
