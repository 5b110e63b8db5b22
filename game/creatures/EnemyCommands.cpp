// Stand-ins for the guards' and the enemy attacks' commands: each stays
// current and writes nothing, so an enemy given one stands.
#include "game/creatures/EnemyCommands.h"

int EnemyPerception(CreaturesMove_G*, float) { return 0; }

int ChaseOnSpline(CreaturesMove_G*, float, PCommand_K&, PCom_K&) { return 0; }
int Hide(CreaturesMove_G*, float, PCommand_K&, PCom_K&) { return 0; }
int Thief(CreaturesMove_G*, float, PCommand_K&, PCom_K&) { return 0; }
int RaceRaft(CreaturesMove_G*, float, PCommand_K&, PCom_K&) { return 0; }
int WanderingSpline(CreaturesMove_G*, float, PCommand_K&, PCom_K&) { return 0; }
int ThrowingGuard(CreaturesMove_G*, float, PCommand_K&, PCom_K&) { return 0; }
int RespawnOnSpline(CreaturesMove_G*, float, PCommand_K&, PCom_K&) { return 0; }
int Tapette(CreaturesMove_G*, float, PCommand_K&, PCom_K&) { return 0; }
