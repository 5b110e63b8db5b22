/*
 * Accepts condition events and pause requests without acting on them; a ConditionSet passed in is
 * neither read nor changed.
 */
#include "game/objects/IT_Condition.h"
#include "engine/core/ClassManager_K.h"

void IT_Condition::CheckOneCondition(ConditionSet*) {}
void IT_Condition::PauseConditionObject(const Node_KHdl&) {}
void IT_Condition::UnPauseConditionObject(const Node_KHdl&) {}

BaseObject_K* IT_Condition::NewObject() { return NewObjectOf<IT_Condition>(); }
