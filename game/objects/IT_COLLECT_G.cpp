#include "game/objects/IT_COLLECT_G.h"

void IT_COLLECT_G::ResetAllGotoPlayer(Player_G*) {}
void IT_COLLECT_G::WaitBeforeToTake(const Node_KHdl&, float, const Vec3f&) {}
void IT_COLLECT_G::ChangePos(const Vec3f&) {}
