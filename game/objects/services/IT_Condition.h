#pragma once
// The level's condition objects. For now only what the creatures and the
// script manager call of it, with none in the level: the queries find
// nothing, reading a game's world finds none, and an event reaches no
// object.
#include <cstdint>

#include "engine/core/Manipulator_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/Node_K.h"

class MissionDef_G;

// A condition event: its kind (0 a plain re-check, 5 a mission started, 6
// a mission ended, 13 the player died), the mission of kinds 5 and 6, and
// the name of the character the main player plays (0 without one).
struct ConditionSet {
  ConditionSet();
  long kind = 0;
  MissionDef_G* mission = nullptr;
  uint32_t characterName = 0;
};

class IT_Condition : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
  // The condition kind told when the player died.
  static constexpr long kPlayerDied = 13;
  // The condition kind told of a mission volume whose mission is won.
  static constexpr long kMissionWon = 6;

  virtual ~IT_Condition() = default;
  // Reads the condition objects of the game's world.
  void SharedDataInit(const Game_KHdl&) {}
  // Gives back the storage of a level that goes.
  void Minimize() {}
  // Evaluates a condition event against the level's condition objects.
  static void CheckOneCondition(ConditionSet* condition);
  static void PauseConditionObject(const Node_KHdl& node);
  static void UnPauseConditionObject(const Node_KHdl& node);
};
