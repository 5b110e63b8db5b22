/*
 * Answers the creatures' carry calls for an empty level. The grab test returns 2 because 0 would
 * tell the carry states that an object was caught; carrying, letting go and exploding have no
 * effect.
 */
#include "game/objects/IT_Carrying.h"
#include "engine/core/ClassManager_K.h"

long IT_Carrying::GetAgentCount() { return 0; }
IT_Carrying* IT_Carrying::GetIndAgent(unsigned long) { return nullptr; }
IT_Carrying* IT_Carrying::GetNearestCarrying(const Vec3f&) { return nullptr; }
// No carriable object exists.
long IT_Carrying::CollisionWithPlayer(const Vec3f&, CreaturesMove_G*) { return 2; }

void IT_Carrying::CarryObject(CreaturesMove_G*) {}
void IT_Carrying::StopCarryObject(bool, bool, float) {}
bool IT_Carrying::GetMagnetPoint(Vec3f&) { return false; }
void IT_Carrying::Explode() {}

ABC_CategoryList IT_Carrying::categories;
BaseObject_K* IT_Carrying::NewObject() { return NewObjectOf<IT_Carrying>(); }
void IT_Carrying::InitClass() { Throwable_K::InitClass(); }
