#pragma once
// The characters' answers to what the hits on a creature ask: a player's hit
// points, its catch release and attack grace (its mover's), and an enemy's
// settings, last hit and removal. Put in place at start-up with the other
// answers of the characters.
#include "game/creatures/CreatureHitServices_G.h"

class CharactersForHits_G : public CreatureHitServices_G {
 public:
  bool SetPlayerImpact(Agent_K& agent, long points) const override;
  bool IsReleased(Agent_K& agent) const override;
  void SetAttackGrace(Agent_K& agent, float seconds) const override;
  bool GetEnemySettings(Agent_K& agent, EnemyHitSettings_G& settings) const override;
  void SetLastHitPosition(Agent_K& agent, const Vec3f& pos) const override;
  void KillEnemy(Agent_K& agent) const override;

  static void Install();
  static void Uninstall();
};
