#pragma once
// Watches a level: difficulty after failures, movie ends and fades. For now
// its least form: made by the level agent, which it knows, it keeps no
// difficulty event yet.
#include "engine/agents/ABC_Agent.h"
#include "engine/core/Manipulator_K.h"

class LevelManipulator_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
  // Drops every difficulty event.
  void Remove() {}

  Agent_KHdl levelAgent;
};
