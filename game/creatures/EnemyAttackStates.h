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

// The tests that send a creature into these states; they answer false until the
// states are built.
bool PST_TOOLS_DoesNotice(CreaturesMove_G* mover, float dt);
bool PST_TOOLS_DoesLostObjective(CreaturesMove_G* mover);
bool PST_TOOLS_DoesNearAttack(CreaturesMove_G* mover);
bool PST_TOOLS_DoesAttackBounce(CreaturesMove_G* mover);
bool PST_TOOLS_DoesAttackThrow(CreaturesMove_G* mover);
bool PST_TOOLS_DoesAttackCharge(CreaturesMove_G* mover);
bool PST_TOOLS_DoesAttackThief(CreaturesMove_G* mover);
