/*
 * Stamps a new condition event with the main player's character name; checking and pausing
 * condition objects do nothing.
 */
#include "game/objects/services/IT_Condition.h"
#include "engine/core/ClassManager_K.h"
#include "engine/agents/Agent_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"

ConditionSet::ConditionSet() {
  // Without a script manager, a main player or its node, the name stays 0.
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  const auto* player = dynamic_cast<Agent_K*>(sm ? sm->GetMainPlayer(0) : nullptr);
  if (const Node_K* node = player ? player->GetNode().GetPtr() : nullptr) characterName = node->GetName().id;
}

void IT_Condition::CheckOneCondition(ConditionSet*) {}
void IT_Condition::PauseConditionObject(const Node_KHdl&) {}
void IT_Condition::UnPauseConditionObject(const Node_KHdl&) {}

BaseObject_K* IT_Condition::NewObject() { return NewObjectOf<IT_Condition>(); }
