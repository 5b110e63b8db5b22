#pragma once
// The characters' answers to what the creature mover asks of its agent: the
// creature's block of tunables, its speed, gravity and height, its abilities,
// whether it is a player (and which) and its linked objects. Put in place at
// start-up; an agent that is no creature keeps the plain answers.
#include "game/creatures/CreatureGameServices_G.h"

class CharactersForCreatures_G : public CreatureGameServices_G {
 public:
  Creatures_G* GetCreature(Agent_K& agent) const override;
  bool IsPlayer(Agent_K& agent) const override;
  bool IsIAControlled(Agent_K& agent) const override;
  long GetPlayerIndex(Agent_K& agent) const override;
  // Through the main player's own head-up display.
  void RefreshSightPage() const override;
  void UpdateLinkedObjects(Agent_K& agent) const override;
  long GetParameterBase(Agent_K& agent) const override;
  float GetParameterSPEED(Agent_K& agent) const override;
  float GetRunningGravity(Agent_K& agent) const override;
  float GetPersoHeight(Agent_K& agent) const override;
  bool HasJump(Agent_K& agent) const override;
  bool HasSticky(Agent_K& agent) const override;
  bool HasDash(Agent_K& agent) const override;
  void SetLinkedObjectScale(Agent_K& agent, float scale) const override;
  uint32_t GetClassKindFlags(Agent_K& agent) const override;
  Agent_K* GetPlayerAgent(long n) const override;
  // A player's checkpoint.
  bool GetCheckPoint(Agent_K& agent, Vec3f& pos, Quat& rot) const override;
  // Player 0's slot in its game, whose camera is the main one.
  long GetMainPlayerViewport() const override;
  // A player's checkpoint; the game's footprint list.
  void SetCheckPoint(Agent_K& agent, const Vec3f& pos, const Quat& rot) const override;
  void AddFootPrint(const Vec3f& pos, float alpha, float size, float lifetime, const Vec3f& normal,
                    const Vec3f& dir) const override;

  // An enemy's sight from its keyword lines; the wandering position its
  // spawn point kept; a guard's "KILLS".
  bool GetEnemySight(Agent_K& agent, CreatureEnemySight_G& sight) const override;
  bool GetSpawnWandering(Agent_K& agent, Node_KHdl& node, int32_t& index, float& direction) const override;
  bool GuardKills(Agent_K& agent) const override;

  // An enemy's attack settings and commands from its keyword lines; the
  // objects its spawn point keeps swallowed; its removal (hidden and put to
  // sleep until its spawn point brings it back).
  bool GetEnemyAttack(Agent_K& agent, CreatureEnemyAttack_G& out) const override;
  void KillEnemy(Agent_K& agent) const override;
  bool PushSwallowed(Agent_K& agent, ObjectThrow_K& object) const override;
  ObjectThrow_K* PopSwallowed(Agent_K& agent, long& countBefore) const override;

  // Installs the answers; Uninstall puts the plain ones back.
  static void Install();
  static void Uninstall();
};
