/*
 * Reports zero splines and null for any index, so a loop over the count asks for none.
 */
#include "game/objects/WanderingPath_G.h"
#include "engine/core/ClassManager_K.h"

long WanderingPath_G::GetSplineCount() { return 0; }
WanderingSpline_G* WanderingPath_G::GetSpline(unsigned long) { return nullptr; }

BaseObject_K* WanderingPath_G::NewObject() { return NewObjectOf<WanderingPath_G>(); }
