#pragma once
// State functions of the creature state machine: being hit: knocked back,
// ejected, stunned, burning, and the enemies killed by a hit.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_TeleportFall(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Impact(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ImpactEnemies(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ImpactEjectEnemies(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ImpactHide(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ImpactWater(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_DeathEnemies(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Dazed(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ImpactFall(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_FireRun(CreaturesMove_G* mover, float dt, PCommand_K& command);

// The tests that send a creature into these states; they answer false until the
// states are built.
bool PST_DoesImpactPlayer(CreaturesMove_G* mover);
bool PST_DoesImpactEnemy(CreaturesMove_G* mover);
bool PST_DoesImpactHeight(CreaturesMove_G* mover);
