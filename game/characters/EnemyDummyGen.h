#pragma once
// An enemy's spawn point: a node carrying a "GEN_NMY" keyword line, that
// generates the character standing under it, where the point stands, with
// its settings and program read afresh. It also keeps the objects its hidden
// enemy swallowed and where on a wandering spline the enemy was. For now the
// least form: the character under the node is its only one, and it is
// generated once, when it registers with its game.
#include <cstdint>

#include "engine/agents/Agent_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

class Friends_G;

// Where an enemy stood on its wandering spline.
struct EnemyWanderingPos_G {
  Node_KHdl splineNode;
  // -1: none stored.
  int32_t splineIndex = -1;
  uint8_t direction = 0;
};

struct EnemyDummyGen {
  // The node carries a "GEN_NMY" line.
  static bool IsSpawnNode(Node_K* node);

  // Takes the node as the point, and its place as the next character's.
  void Add(Node_K* spawnNode);
  // Resets the character, rebuilds its program from its keyword lines and
  // places it at the point.
  void Generate(Friends_G& character);
  // The same without the character's reset: for its own reset, with its
  // game's (a reset game, or one loaded from a save).
  void Restart(Friends_G& character);
  // Runs the character and keeps it running out of the camera's sight: the
  // activity clipping passes over it, so whoever stops its mover (its game
  // going out of view) restores it again.
  void KeepRunning(Friends_G& character);

  Node_KHdl node;
  Agent_KHdl agent;
  Vec3f nextPos{0, 0, 0};
  Quat nextRot{0, 0, 0, 1};
  DynArray_K<Agent_KHdl, 4> swallowedObjects;
  EnemyWanderingPos_G wanderingPos;
};
