#pragma once
// The spawn points that bring enemies into a game. For now its least form:
// made by name, it takes the level's calls and makes no enemy yet.
#include <cstdint>

#include "engine/agents/ObjectsGame_K.h"
#include "engine/scene/Node_K.h"

struct EnemyDummyGen;

class EnemyGenerator_G : public ObjectGame_K {
 public:
  static BaseObject_K* NewObject();
  // Forgets every enemy it made.
  void Flush() {}
  // Makes the spawn points of a subtree; forgets those of one about to go.
  void ParseHierarchy(Node_K*, EnemyDummyGen*) {}
  void StreamRemoving(const Node_KHdl&) {}
  // Its game shown again (hiding it stopped every mover): the characters of
  // its game that spawn points keep running run again.
  void ActionOnActivate() override;

  // Read by its update; "SWitchEnemies" inverts it.
  uint8_t flag = 0;
};
