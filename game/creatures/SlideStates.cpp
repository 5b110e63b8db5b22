#include "game/creatures/SlideStates.h"

// Until these states are built they run nothing: a creature put in one stays
// there, still, until something else sets its state.
int32_t PST_Func_GlisMove(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_GlisMoveImpact(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_GlisMoveOnObject(CreaturesMove_G*, float, PCommand_K&) { return 0; }
int32_t PST_Func_GlisJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }
bool PST_Tools_IsGlissadeUnder(CreaturesMove_G*, ColLineResult_K&, bool, float) { return false; }
bool PST_Tools_IsGlissadeObjectUnder(CreaturesMove_G*) { return false; }
