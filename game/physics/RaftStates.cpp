#include "game/physics/RaftStates.h"

#include "game/creatures/CreaturesMove_G.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_Raft(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_Raft_Frappe(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_RaftExitJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_RaftExitDoubleJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }

void BindRaftStates_G() {
  CreaturesMove_G::BindStateFunc(RAFT, PST_Func_Raft);
  CreaturesMove_G::BindStateFunc(RAFT_FRAPPE, PST_Func_Raft_Frappe);
  CreaturesMove_G::BindStateFunc(RAFTEXITJUMP, PST_Func_RaftExitJump);
  CreaturesMove_G::BindStateFunc(RAFTEXITDOUBLEJUMP, PST_Func_RaftExitDoubleJump);
}
