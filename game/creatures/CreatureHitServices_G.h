#pragma once
// What the hits on a creature ask of the game around it: the player's hit
// points, the difficulty and its events, the shop's cheats, the player
// mover's catch release and attack grace, and an enemy's life, settings,
// death and loot. The plain answers read the game's script manager and the
// creature agent; the characters install the answers of the players and
// enemies at start-up.
#include <cstdint>

#include "engine/core/Math3D_K.h"

class Agent_K;

// The numbers of an ejection jump: height, length, speed.
struct CreatureEjectJump_G {
  float height = 0.0f, length = 0.0f, speed = 0.0f;
};

// How an enemy takes hits (its keyword lines); a plain creature's defaults.
struct EnemyHitSettings_G {
  float stickImpact = 1.0f, punchImpact = 0.5f, bombImpact = 0.0f;
  bool ballImpact = false;
  bool stickEject = false, punchEject = false;
  CreatureEjectJump_G stickJump{0.2f, 0.4f, 0.7f}, punchJump{0.15f, 0.25f, 0.6f};
  // The particles of a hit (on the skeleton) and of an ejection; empty for
  // none.
  const char* impactFx = "";
  const char* ejectFx = "";
  float dazedTime = 0.0f;
  bool dazedImpact = false;
  bool chargeAttack = false;
};

// The shop's cheats the hits read.
enum : long { kCheatNoDamage = 5, kCheatShielded = 6 };

class CreatureHitServices_G {
 public:
  virtual ~CreatureHitServices_G() = default;

  // Players.
  // Takes hit points from the player; true when it applied.
  virtual bool SetPlayerImpact(Agent_K&, long) const { return false; }
  // The player's saved health is exhausted.
  virtual bool IsPlayerDead() const;
  // Players in the first game.
  virtual long GetNbPlayers() const;
  // The cook kind (no hit hurts it but hazardous ground).
  virtual bool IsCook(Agent_K& agent) const;
  // A human or the dog let the player go, and it has not stood on ground
  // since.
  virtual bool IsReleased(Agent_K&) const { return false; }
  // Seconds during which enemies start no attack on the player.
  virtual void SetAttackGrace(Agent_K&, float) const {}

  // The game.
  // The difficulty level, 0 to 4 (4 the hardest).
  virtual long GetDifficultyLevel() const;
  // The level's dynamic difficulty factor.
  virtual float GetDynamicDifficulty() const;
  virtual void AddDifficultyEvent(long kind, float value, float duration) const;
  virtual bool IsCheatOn(long cheat) const;

  // Enemies.
  virtual bool IsEnemy(Agent_K& agent) const;
  // False for an agent that is no enemy (the settings are left).
  virtual bool GetEnemySettings(Agent_K&, EnemyHitSettings_G&) const { return false; }
  // The creature's life, 0 to 1.
  virtual float GetLife(Agent_K& agent) const;
  virtual void SetLife(Agent_K& agent, float life) const;
  virtual void SetLastHitPosition(Agent_K&, const Vec3f&) const {}
  // Whether the game has a main player (the hit positions are kept only
  // then).
  virtual bool HasMainPlayer() const;
  // The next collectable of the enemy's spawn point appears at its last hit
  // position, takeable after a while, from `from`.
  virtual void DropEnemyCollect(Agent_K&, const Vec3f&) const {}
  // Removes the enemy from its game.
  virtual void KillEnemy(Agent_K&) const {}

  static const CreatureHitServices_G& Get();
  // Null puts the plain answers back.
  static void Install(const CreatureHitServices_G* services);
};
