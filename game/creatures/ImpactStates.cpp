#include "game/creatures/ImpactStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_TeleportFall(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_Impact(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_ImpactEnemies(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_ImpactEjectEnemies(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_ImpactHide(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_ImpactWater(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_DeathEnemies(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_Dazed(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_ImpactFall(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_FireRun(CreaturesMove_G*, float, PCommand_K&) { return 0; }
bool PST_DoesImpactPlayer(CreaturesMove_G*) { return false; }
bool PST_DoesImpactEnemy(CreaturesMove_G*) { return false; }
bool PST_DoesImpactHeight(CreaturesMove_G*) { return false; }
