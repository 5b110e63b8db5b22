#pragma once
// What the creature mover asks of the game around it: the script manager's
// pause, the level's freezing of the players' interactions, the particle
// effects and agent sounds of the game's managers, what the creature's agent
// knows of itself (player or not, its linked objects, checkpoint and
// countdowns) and the main player's viewport. The game installs its answers
// at start-up; until then the game never pauses, no creature is a player and
// no effect plays.
#include <cstdint>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

class Agent_K;
class Creatures_G;
class GameParticleMgr_G;
class Node_K;
class ObjectThrow_K;
struct CreatureEnemySight_G;
struct CreatureEnemyAttack_G;

class CreatureGameServices_G {
 public:
  virtual ~CreatureGameServices_G() = default;

  virtual bool IsPaused() const { return false; }
  // The level agent holds the players' interactions (a cut-scene plays).
  virtual bool ArePlayerInteractionsFrozen() const { return false; }
  // A particle effect by name on a node, following a bone of the agent's
  // skeleton (-1: the node itself), at `at` when given; a running one is
  // restarted only when `restart` is set.
  virtual void PlayParticle(const char*, Node_K&, Agent_K*, long, bool, const Vec3f*) const {}
  // The same on the node alone, turned by the rotation.
  virtual void PlayParticleOriented(const char*, Node_K&, Agent_K*, const Quat&, bool, const Vec3f*) const {}
  virtual void StopParticle(const char*, Node_K&) const {}
  // The game's pool of particle effects, null before the game has one.
  virtual GameParticleMgr_G* GetParticleMgr() const { return nullptr; }
  // Moves the sound emitters attached to the agent.
  virtual void UpdateAgentSounds(Agent_K&) const {}

  // The creature agent.
  virtual Creatures_G* GetCreature(Agent_K&) const { return nullptr; }
  virtual bool IsPlayer(Agent_K&) const { return false; }
  virtual bool IsIAControlled(Agent_K&) const { return false; }
  // The player index, -1 for a non-player.
  virtual long GetPlayerIndex(Agent_K&) const { return -1; }
  virtual void UpdateLinkedObjects(Agent_K&) const {}
  // The checkpoint the player returns to; false when it has none.
  virtual bool GetCheckPoint(Agent_K&, Vec3f&, Quat&) const { return false; }
  // Decreases the agent's three countdown timers.
  virtual void CountDownTimers(Agent_K&, float) const {}

  // The agent's tunables and abilities. The tunables are entries of the
  // parameter table from the agent's base; the defaults are those of a plain
  // creature.
  virtual long GetParameterBase(Agent_K&) const { return 0; }
  virtual float GetParameterSPEED(Agent_K&) const { return 1.4f; }
  virtual float GetRunningGravity(Agent_K& agent) const;
  virtual float GetPersoHeight(Agent_K&) const { return 1.0f; }
  virtual bool HasJump(Agent_K&) const { return false; }
  virtual bool HasDoubleJump(Agent_K&) const { return false; }
  virtual bool HasDash(Agent_K&) const { return true; }
  virtual bool HasRope(Agent_K&) const { return false; }
  // Wades through sticky ground rather than walking on it as on any other.
  virtual bool HasSticky(Agent_K&) const { return false; }
  virtual void SetLinkedObjectScale(Agent_K&, float) const {}
  // A cut-scene holds the players still (one playing whose kind lets them
  // move does not).
  virtual bool CutSceneFreezesPlayers() const { return false; }

  // The class-kind flags an agent's constructors gave it (0 unknown).
  virtual uint32_t GetClassKindFlags(Agent_K&) const { return 0; }
  // A repulsion started by the player's mover is running.
  virtual bool IsRepulsing(Agent_K&) const { return false; }
  // The guards of the level, whose nodes a player's head looks at.
  virtual long GetGuardCount() const { return 0; }
  virtual Node_K* GetGuardNode(long) const { return nullptr; }
  // The agent of player n, null without.
  virtual Agent_K* GetPlayerAgent(long) const { return nullptr; }

  // The debug switch that hides the players.
  virtual bool IsPlayerInvisible() const { return false; }

  // A cut-scene script is playing.
  virtual bool IsCutScenePlaying() const { return false; }
  // Asks for a line of the level's dialogue groups for the event: the
  // creature's mover takes the request.
  virtual void WantGroupDialog(Agent_K& agent, const char* event) const;
  // The number of players of the level: the script manager's.
  virtual long GetPlayerCount() const;
  // Rumbles the player's pad with the pattern.
  virtual void PlayVibration(long, long, long) const {}

  // The head-up display's screen fader, reached through the script
  // manager's shared display. A fade from black over the duration; when it
  // ends the agent, if any, gets the message with the parameter.
  virtual void StartFadeFromBlack(float, Agent_KHdl, int, unsigned long, bool, bool, bool) const;
  virtual void StartFadeToBlack(float, Agent_KHdl, int, unsigned long, bool, bool, bool) const;

  // The viewport of the main player (player 0), -1 without one.
  virtual long GetMainPlayerViewport() const { return -1; }

  // The guards' sight and catch, answered by the characters: an enemy's
  // sight settings (false for an agent that is no enemy); the wandering
  // position its spawn point kept from the enemy's last life (false when it
  // kept none); the hand of a catcher's node, in the world (the node itself
  // without a hand link); the guard's catch of the player, and whether it
  // kills the player it catches.
  virtual bool GetEnemySight(Agent_K&, CreatureEnemySight_G&) const { return false; }
  virtual bool GetSpawnWandering(Agent_K&, Node_KHdl&, int32_t&, float&) const { return false; }
  virtual bool GetCatcherHand(Node_K& catcher, Vec3f& pos, Quat& rot) const;
  virtual void CatchRat(Agent_K&) const {}
  virtual bool GuardKills(Agent_K&) const { return false; }
  // The shop's stealth extra, and its shielded or no-damage cheat.
  virtual bool IsStealthOn() const { return false; }
  virtual bool IsHarmlessCheatOn() const { return false; }
  // The game's difficulty, 0 to 4.
  virtual long GetDifficulty() const { return 2; }
  // The analogue value of the player's shake action, -1 to 1.
  virtual float GetShakeValue(Agent_K&) const { return 0.0f; }
  // One hit point taken from the player; true when its health is exhausted.
  virtual bool HurtPlayer(Agent_K&) const { return false; }
  virtual void AddDifficultyEvent(long, float, float) const {}
  // A sound of the creature's bank on its node.
  virtual void PlayCreatureSound(Agent_K&, long) const {}
  // The creature behaviours' answers.
  // The checkpoint the player returns to, given by a volume.
  virtual void SetCheckPoint(Agent_K&, const Vec3f&, const Quat&) const {}
  // Adds a footprint to the game's list: its position, start alpha, size and
  // lifetime, its corners laid on the ground normal along the direction.
  virtual void AddFootPrint(const Vec3f&, float, float, float, const Vec3f&, const Vec3f&) const {}

  // The enemies' attacks, answered by the characters: an enemy's attack
  // settings and commands (false for an agent that is no enemy); its event
  // behaviour, which throws, steals or swallows at the attack animation's
  // action message, switched on and off; its removal from the level; the
  // objects a hidden enemy swallowed, kept by its spawn point (false, null
  // without one): the last one out first, with the count before it left.
  virtual bool GetEnemyAttack(Agent_K&, CreatureEnemyAttack_G&) const { return false; }
  virtual void SetEnemyEventBehavior(Agent_K&, bool) const {}
  virtual void KillEnemy(Agent_K&) const {}
  virtual bool PushSwallowed(Agent_K&, ObjectThrow_K&) const { return false; }
  virtual ObjectThrow_K* PopSwallowed(Agent_K&, long&) const { return nullptr; }
  // The player's human-sight page: up, and still starting.
  virtual bool IsOnSightInterface(Agent_K&) const { return false; }
  virtual bool IsStartingHumanInterface(Agent_K&) const { return false; }
  // The main player's human-sight page keeps its answer to whether it is
  // to be drawn.
  virtual void RefreshSightPage() const {}

  static const CreatureGameServices_G& Get();
  // Null puts the empty answers back.
  static void Install(const CreatureGameServices_G* services);
};
