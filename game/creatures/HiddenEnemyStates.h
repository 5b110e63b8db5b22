/*
 * Declares sixteen state functions that share one signature, so a single function pointer type can
 * hold any of them. Each works on the mover it is given, with dt as the time step.
 */
#pragma once
// State functions of the creature state machine: hidden enemies and traps,
// guards surprised by the hero, and the throwing guard.
#include "game/creatures/MoveStates.h"

// The command is a non-const reference in each declaration, so a state may change it for its
// caller. A change to the parameters or return type here has to be made in the other declarations
// too, or they no longer fit the same pointer type.
int32_t PST_Func_SurprisedByRat(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_SurprisedByRatTurn(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_SurprisedByRatEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_SurprisedByRatCaught(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_SurprisedByRatCaughtEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_SurpriseThrowingGuard(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_PrepareThrowingGuard(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_ShootThrowingGuard(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_TauntThrowingGuard(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_HideWait(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_HideRattle(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_HideAttack(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_HideAttackEnd(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_HideDeath(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_HideDeathAnim(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_TapetteAttack(CreaturesMove_G* mover, float dt, PCommand_K& command);
