// The creature's node, head and pelvis orientation from its animation.
// Until it is built the animation does not turn or move the node.
#include "game/creatures/CreaturesMove_G.h"

void CreaturesMove_G::MoveNodeFromAnim(float) {}
void CreaturesMove_G::OrientPelvisFromGround(float) {}
void CreaturesMove_G::OrientHead(float) {}
