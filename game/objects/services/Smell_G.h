#pragma once
#include "engine/core/Manipulator_K.h"
#include "engine/agents/AgentSeams_K.h"
// The smell trails of the level: for now nothing is shown.

class Smell_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();
  // Start and end the display of the smell trails.
  static void Begin();
  static void End();
  // Reads the trails of the game's world; none are read yet.
  void SharedDataInit(const Game_KHdl&) {}
  // Lets go of the trails of a game that goes.
  void Minimize() {}
};
