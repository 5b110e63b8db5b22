#include "game/objects/WanderingPath_G.h"

long WanderingPath_G::GetSplineCount() { return 0; }
WanderingSpline_G* WanderingPath_G::GetSpline(unsigned long) { return nullptr; }
