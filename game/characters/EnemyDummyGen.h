#pragma once
// An enemy's spawn point: its node, the objects its hidden enemy swallowed,
// and where on a wandering spline the enemy was. For now a record; generating
// and respawning the enemy comes with the generator's issue.
#include <cstdint>

#include "engine/agents/Agent_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/scene/Node_K.h"

// Where an enemy stood on its wandering spline.
struct EnemyWanderingPos_G {
  Node_KHdl splineNode;
  // -1: none stored.
  int32_t splineIndex = -1;
  uint8_t direction = 0;
};

struct EnemyDummyGen {
  Node_KHdl node;
  DynArray_K<Agent_KHdl, 4> swallowedObjects;
  EnemyWanderingPos_G wanderingPos;
};
