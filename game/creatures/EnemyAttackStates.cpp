#include "game/creatures/EnemyAttackStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_Notice(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_NearAttack(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_AttackSuccess(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_AttackThrow(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_AttackBounce(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_AttackCharge(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_AttackThief(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_AttackChargeImpact(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_AttackChargeSlide(CreaturesMove_G*, float, PCommand_K&) { return 0; }
bool PST_TOOLS_DoesNotice(CreaturesMove_G*, float) { return false; }
bool PST_TOOLS_DoesLostObjective(CreaturesMove_G*) { return false; }
bool PST_TOOLS_DoesNearAttack(CreaturesMove_G*) { return false; }
bool PST_TOOLS_DoesAttackBounce(CreaturesMove_G*) { return false; }
bool PST_TOOLS_DoesAttackThrow(CreaturesMove_G*) { return false; }
bool PST_TOOLS_DoesAttackCharge(CreaturesMove_G*) { return false; }
bool PST_TOOLS_DoesAttackThief(CreaturesMove_G*) { return false; }
