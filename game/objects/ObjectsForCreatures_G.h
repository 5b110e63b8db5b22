#pragma once
// The interactive objects' answers to what the creatures below ask of them,
// put in place at start-up.
#include "game/creatures/CreatureObjectServices_G.h"

class ObjectsForCreatures_G : public CreatureObjectServices_G {
 public:
  // The carried object is the agent of the carried mover.
  void StopCarryObject(ObjectThrow_K& carried, bool strongThrow, bool hide, float force) const override;
  Agent_K* GetSmallestLightVolume(SeadZone_K& zone, const Sphere_K& sphere) const override;
  void PlayerLanded() const override;
  Node_KHdl GetSlideMissionTrack() const override;

  static void Install();
  static void Uninstall();
};
