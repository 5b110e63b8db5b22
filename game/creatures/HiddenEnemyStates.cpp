#include "game/creatures/HiddenEnemyStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_SurprisedByRat(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_SurprisedByRatTurn(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_SurprisedByRatEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_SurprisedByRatCaught(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_SurprisedByRatCaughtEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_SurpriseThrowingGuard(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_PrepareThrowingGuard(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_ShootThrowingGuard(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_TauntThrowingGuard(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_HideWait(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_HideRattle(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_HideAttack(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_HideAttackEnd(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_HideDeath(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_HideDeathAnim(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_TapetteAttack(CreaturesMove_G*, float, PCommand_K&) { return 0; }
