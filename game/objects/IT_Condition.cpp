#include "game/objects/IT_Condition.h"

void IT_Condition::CheckOneCondition(ConditionSet*) {}
void IT_Condition::PauseConditionObject(const Node_KHdl&) {}
void IT_Condition::UnPauseConditionObject(const Node_KHdl&) {}
