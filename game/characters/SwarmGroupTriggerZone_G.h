#pragma once
// A zone that sets a swarm going. For now its least form: made by name, it
// declares no behaviour of its own yet.
#include "game/characters/GroupTriggerZone_G.h"

class SwarmGroupTriggerZone_G : public GroupTriggerZone_G {
  ABC_AGENT_CLASS(GroupTriggerZone_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};
