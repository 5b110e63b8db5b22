#pragma once
// Test support for the interactive objects: a carriable object that records
// each time its carrier is made to let go of it. Its mover is made on Init
// ("ObjectThrow_K" must be registered).
#include <vector>

#include "game/objects/agents/IT_Carrying.h"

class RecordingCarrying : public IT_Carrying {
  ABC_AGENT_CLASS(IT_Carrying)

 public:
  struct Stop {
    bool strongThrow;
    bool hide;
    float force;
  };
  static BaseObject_K* NewObject();
  static void InitClass();
  void StopCarryObject(bool strongThrow, bool hide, float force) override {
    stops.push_back({strongThrow, hide, force});
  }
  std::vector<Stop> stops;
};
