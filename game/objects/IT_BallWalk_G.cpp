/*
 * Reports a count of 0 balls, so a loop over GetIndAgent has no pass to run, and CanLand refuses
 * every position and node.
 */
#include "game/objects/IT_BallWalk_G.h"
#include "engine/core/ClassManager_K.h"

long IT_BallWalk_G::GetAgentCount() { return 0; }
IT_BallWalk_G* IT_BallWalk_G::GetIndAgent(unsigned long) { return nullptr; }
bool IT_BallWalk_G::CanLand(const Vec3f&, const Node_KHdl&) { return false; }

ABC_CategoryList IT_BallWalk_G::categories;
BaseObject_K* IT_BallWalk_G::NewObject() { return NewObjectOf<IT_BallWalk_G>(); }
void IT_BallWalk_G::InitClass() { MovingAgent_K::InitClass(); }
