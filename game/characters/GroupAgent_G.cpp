/*
 * Creates GroupAgent_G objects and holds their category list; class set-up goes to BaseAgent_G.
 */
#include "game/characters/GroupAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList GroupAgent_G::categories;

BaseObject_K* GroupAgent_G::NewObject() { return NewObjectOf<GroupAgent_G>(); }

void GroupAgent_G::InitClass() { BaseAgent_G::InitClass(); }
