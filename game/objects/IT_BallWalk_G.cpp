#include "game/objects/IT_BallWalk_G.h"

long IT_BallWalk_G::GetAgentCount() { return 0; }
IT_BallWalk_G* IT_BallWalk_G::GetIndAgent(unsigned long) { return nullptr; }
bool IT_BallWalk_G::CanLand(const Vec3f&, const Node_KHdl&) { return false; }
