#pragma once
// A zone that sets the pigeons going. For now its least form: made by name, it
// declares no behaviour of its own yet.
#include "game/characters/SwarmGroupTriggerZone_G.h"

class PigeonGroupTriggerZone_G : public SwarmGroupTriggerZone_G {
  ABC_AGENT_CLASS(SwarmGroupTriggerZone_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
