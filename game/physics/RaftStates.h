#pragma once
// State functions of the creature state machine: riding the raft and jumping
// off it. Bound into the creatures' state table at start-up
// (BindRaftStates_G).
#include "game/creatures/MoveStates.h"

int32_t PST_Func_Raft(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_Raft_Frappe(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_RaftExitJump(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_RaftExitDoubleJump(CreaturesMove_G* mover, float dt, PCommand_K& command);

// Puts the raft's state functions in the creatures' shared state table.
void BindRaftStates_G();
