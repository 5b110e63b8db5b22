/*
 * Answers both rope queries with false and leaves their outputs unwritten.
 */
#include "game/objects/ObjRopes_G.h"

bool ObjRopes_G::GetNearestRopeInfos(const Vec3f&, ColRopeInfo_G&, bool, Vec3f*, float) { return false; }
bool ObjRopes_G::GetRopePos(float, ColRopeInfo_G&, float) { return false; }
