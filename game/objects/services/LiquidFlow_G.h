#pragma once
// The liquid streams of a level. For now its least form: made by name, it does
// nothing yet.
#include "engine/core/Manipulator_K.h"
#include "engine/agents/AgentSeams_K.h"

class LiquidFlow_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();
  // Reads the streams of the game's world; none are read yet.
  void SharedDataInit(const Game_KHdl&) {}
  // Lets go of the streams of a game that goes.
  void Minimize() {}
};
