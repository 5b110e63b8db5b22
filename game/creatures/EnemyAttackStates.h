#pragma once
// State functions of the creature state machine: enemies noticing the hero and
// their near, throw, bounce, charge and thief attacks.
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Notice(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_NearAttack(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackSuccess(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackThrow(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackBounce(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackCharge(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackThief(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackChargeImpact(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackChargeSlide(CreaturesMove_G* mover, float dt, PCommand_K& command);
