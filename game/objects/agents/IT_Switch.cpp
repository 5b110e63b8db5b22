/*
 * Answers the creatures' switch test with nothing switched, and leaves the switch action without
 * effect.
 */
#include "game/objects/agents/IT_Switch.h"
#include "engine/core/ClassManager_K.h"

bool IT_Switch::CollisionWithPlayer(unsigned long, const Vec3f&) { return false; }
void IT_Switch::SwitchAction() {}

ABC_CategoryList IT_Switch::categories;
BaseObject_K* IT_Switch::NewObject() { return NewObjectOf<IT_Switch>(); }
void IT_Switch::InitClass() { AnimatedAgent_K::InitClass(); }
