#pragma once
// The level's condition objects. For now only what the creatures and the
// script manager call of it, with none in the level: the queries find
// nothing, and reading a game's world finds none.
#include "engine/core/Manipulator_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/Node_K.h"

struct ConditionSet;

class IT_Condition : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
  // The condition kind told when the player died.
  static constexpr long kPlayerDied = 13;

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
