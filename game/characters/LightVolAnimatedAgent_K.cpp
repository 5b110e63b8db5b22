/*
 * Creates LightVolAnimatedAgent_K objects and holds their category list; the class set-up is
 * passed on to AnimatedAgent_K.
 */
#include "game/characters/LightVolAnimatedAgent_K.h"

#include "engine/core/ClassManager_K.h"

ABC_CategoryList LightVolAnimatedAgent_K::categories;

BaseObject_K* LightVolAnimatedAgent_K::NewObject() { return NewObjectOf<LightVolAnimatedAgent_K>(); }

void LightVolAnimatedAgent_K::InitClass() { AnimatedAgent_K::InitClass(); }
