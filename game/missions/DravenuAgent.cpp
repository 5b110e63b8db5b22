/*
 * Creates DravenuAgent objects and leaves the class set-up to MovingAgent_K.
 */
#include "game/missions/DravenuAgent.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList DravenuAgent::categories;

BaseObject_K* DravenuAgent::NewObject() { return NewObjectOf<DravenuAgent>(); }

void DravenuAgent::InitClass() { MovingAgent_K::InitClass(); }
