#pragma once
// The enemy perception and the executors of the guards' patrols and of the
// chase, thief, race and respawn commands. They are bound in CommandFuncs
// now; until their behaviour is built each runs as a command that stays
// current and writes nothing, and the perception sees nothing.
#include "game/creatures/PCom_K.h"

// What the enemy perceives of the player this frame: 0 nothing.
int EnemyPerception(CreaturesMove_G* m, float dt);

int ChaseOnSpline(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int Hide(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int Thief(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int RaceRaft(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int WanderingSpline(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int ThrowingGuard(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int RespawnOnSpline(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int Tapette(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
