/*
 * Defines the agent's own category list and its factory; class set-up is left entirely to its
 * parent class.
 */
#include "game/characters/RepulseAnimatedAgent_G.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList RepulseAnimatedAgent_G::categories;

BaseObject_K* RepulseAnimatedAgent_G::NewObject() { return NewObjectOf<RepulseAnimatedAgent_G>(); }

void RepulseAnimatedAgent_G::InitClass() { LightVolAnimatedAgent_K::InitClass(); }
