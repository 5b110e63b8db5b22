#pragma once
// The level agent: what one level hands to the next. For now its least form:
// made by name, it declares no behaviour of its own yet.
#include "engine/agents/Agent_K.h"

class LevelAgent_G : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  // Seconds since the game was last activated; the script manager adds
  // every frame's time, paused or not.
  float timeSinceActivation = 0.0f;
  // Set by a loaded save: the main player is placed where the save left it
  // when it next registers with a level.
  uint8_t restorePlayerPos = 0;
};
