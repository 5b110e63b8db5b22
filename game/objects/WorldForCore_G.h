#pragma once
// The answers of the creatures, players and light volumes to what the core's
// per-game services ask, put in place at start-up.
#include "game/core/WorldServices_G.h"

class WorldForCore_G : public WorldServices_G {
 public:
  long GetCreatureCount() const override;
  RankedCreature_G GetCreature(long i) const override;
  void PermanentUpdate(CreaturesMove_G& mover, float dt) const override;
  void SetDistances(const CreatureDist_G* table, long n) const override;
  bool GetFirstPlayer(Node_K*& node, long& playerId, Game_K*& game) const override;
  FoundLightVolume_G FindLightVolume(World_K* world, const Sphere_K& sphere) const override;

  static void Install();
  static void Uninstall();
};
