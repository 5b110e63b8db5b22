// The creature's run force and speed model. Until it is built the creature
// has no run force of its own and its speed is not limited; the run force
// step only takes the command's movement direction.
#include "game/creatures/CreaturesMove_G.h"

void CreaturesMove_G::ComputeRunForce(float, PCommand_K& command) { commandMoveDir = command.moveDir; }

void CreaturesMove_G::LimitTotalSpeed() {}

float CreaturesMove_G::GetRunSpeed() { return 0.0f; }

float CreaturesMove_G::GetDashSpeed() { return 0.0f; }
