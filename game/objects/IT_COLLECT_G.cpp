#include "game/objects/IT_COLLECT_G.h"
#include "engine/core/ClassManager_K.h"

void IT_COLLECT_G::ResetAllGotoPlayer(Player_G*) {}
void IT_COLLECT_G::WaitBeforeToTake(const Node_KHdl&, float, const Vec3f&) {}
void IT_COLLECT_G::ChangePos(const Vec3f&) {}

ABC_CategoryList IT_COLLECT_G::categories;
BaseObject_K* IT_COLLECT_G::NewObject() { return NewObjectOf<IT_COLLECT_G>(); }
void IT_COLLECT_G::InitClass() { ObjectAgent_G::InitClass(); }
