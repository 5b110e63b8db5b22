#pragma once
// Test support for the creature mover: a mover whose later update steps
// (ground probe, run force, speed limit, animation, rat movement, command
// source) record their calls into one log and answer what the test sets; a
// double of the game's answers to the creatures that records the effects,
// sounds and timers asked of it; and a fixture that puts a creature mover,
// with an agent of the engine's moving kind, on a node of a loaded world.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/LodMoverKit.h"
#include "tests/support/MoverFixture.h"

class RecordingCreatureMove_G : public CreaturesMove_G {
 public:
  static BaseObject_K* NewObject();
  void GetCurrentCommand(float dt, PCommand_K& command) override;
  int UpdateMovingObjectParams(float dt) override;
  void ComputeRunForce(float dt, PCommand_K& command) override;
  void LimitTotalSpeed() override;
  void MoveNodeFromAnim(float dt) override;
  void Update_Rat(float dt, PCommand_K& command) override;

  // Run by the command source after it logged.
  std::function<void()> onCommand;

  // "command", "ground", "runforce", "limit", "anim", "rat", in call order;
  // tests add their own (the states') entries.
  std::vector<std::string> log;
  // What the ground probe answers.
  int ground = 1;
  // What the command source puts in the command's movement direction.
  Vec3f fedMoveDir{0, 0, 0};
};

// The creature's agent: an engine moving agent given its mover by the test,
// with an animation player of the test's choosing.
class CreatureToy_G : public CarryToy_K {
  ABC_AGENT_CLASS(CarryToy_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  const PlayAnim_KHdl& GetPlayAnim() const override { return player; }
  PlayAnim_KHdl player;
};

class RecordingGameServices_G : public CreatureGameServices_G {
 public:
  RecordingGameServices_G() { Install(this); }
  ~RecordingGameServices_G() override { Install(nullptr); }
  RecordingGameServices_G(const RecordingGameServices_G&) = delete;
  RecordingGameServices_G& operator=(const RecordingGameServices_G&) = delete;

  bool IsPaused() const override { return paused; }
  bool ArePlayerInteractionsFrozen() const override { return frozen; }
  // Logged as "play FX_Burn 95" (bone; " restart" when asked), "stop FX_Burn".
  void PlayParticle(const char* name, Node_K& node, Agent_K* agent, long bone, bool restart,
                    const Vec3f* at) const override;
  // Logged as "orient FX_Jump" (" restart" when asked); the rotation is kept.
  void PlayParticleOriented(const char* name, Node_K& node, Agent_K* agent, const Quat& rotation, bool restart,
                            const Vec3f* at) const override;
  void StopParticle(const char* name, Node_K& node) const override;
  void UpdateAgentSounds(Agent_K&) const override { ++soundUpdates; }
  bool IsPlayer(Agent_K& agent) const override { return players.count(&agent) != 0; }
  bool IsIAControlled(Agent_K&) const override { return iaControlled; }
  long GetPlayerIndex(Agent_K& agent) const override {
    return &agent == secondPlayerAgent ? 1 : IsPlayer(agent) ? 0 : -1;
  }
  void UpdateLinkedObjects(Agent_K&) const override { ++linkedMoves; }
  bool GetCheckPoint(Agent_K&, Vec3f& pos, Quat& rot) const override;
  void CountDownTimers(Agent_K&, float dt) const override { countedDown += dt; }
  long GetMainPlayerViewport() const override { return mainViewport; }
  bool CutSceneFreezesPlayers() const override { return cutSceneFreeze; }
  GameParticleMgr_G* GetParticleMgr() const override { return particles; }
  bool IsCutScenePlaying() const override { return cutScenePlaying; }
  // Logged as "dialog NO_EVENT", "fade from black 0.5".
  void WantGroupDialog(Agent_K&, const char* event) const override { effects.push_back(std::string("dialog ") + event); }
  void StartFadeFromBlack(float seconds, Agent_KHdl, int, unsigned long, bool, bool, bool) const override {
    effects.push_back("fade from black " + std::to_string(seconds).substr(0, 3));
  }
  Agent_K* GetPlayerAgent(long n) const override {
    return n == 0 ? playerAgent : n == 1 ? secondPlayerAgent : nullptr;
  }
  // Logged as "fade to black 0.3"; the creature agent is the test's.
  void StartFadeToBlack(float seconds, Agent_KHdl, int, unsigned long, bool, bool, bool) const override {
    effects.push_back("fade to black " + std::to_string(seconds).substr(0, 3));
  }
  Creatures_G* GetCreature(Agent_K& agent) const override {
    return &agent == creatureAgent ? creature : nullptr;
  }
  bool IsPlayerInvisible() const override { return playerInvisible; }
  bool HasDoubleJump(Agent_K&) const override { return doubleJump; }
  bool HasRope(Agent_K&) const override { return rope; }
  float GetPersoHeight(Agent_K&) const override { return height; }
  float GetParameterSPEED(Agent_K&) const override { return speed; }
  long GetGuardCount() const override { return static_cast<long>(guards.size()); }
  Node_K* GetGuardNode(long i) const override { return guards[static_cast<size_t>(i)]; }

  bool paused = false;
  bool frozen = false;
  bool iaControlled = false;
  std::set<const Agent_K*> players;
  long mainViewport = -1;
  bool cutSceneFreeze = false;
  GameParticleMgr_G* particles = nullptr;
  bool cutScenePlaying = false;
  Agent_K* playerAgent = nullptr;
  Agent_K* secondPlayerAgent = nullptr;
  // GetCreature answers this creature for this agent.
  Agent_K* creatureAgent = nullptr;
  Creatures_G* creature = nullptr;
  bool playerInvisible = false;
  bool doubleJump = false;
  bool rope = false;
  float height = 1.0f;
  float speed = 1.4f;
  std::vector<Node_K*> guards;
  bool hasCheckPoint = false;
  Vec3f checkPointPos{0, 0, 0};
  Quat checkPointRot{0, 0, 0, 1};
  mutable std::vector<std::string> effects;
  mutable Quat orientedBy{0, 0, 0, 1};
  mutable long soundUpdates = 0;
  mutable long linkedMoves = 0;
  mutable float countedDown = 0.0f;
};

// Expects the vectors equal within the tolerance, per component.
void ExpectVecNear(const Vec3f& got, const Vec3f& want, const char* what, float tol = 1e-4f);

// Sets entries of the parameter table (the creatures' tunables, base 0) for
// a test and puts the old values back.
class TunableScope {
 public:
  TunableScope() = default;
  TunableScope(const TunableScope&) = delete;
  TunableScope& operator=(const TunableScope&) = delete;
  ~TunableScope();
  TunableScope& Set(int n, float v);

 private:
  std::vector<std::pair<int, float>> saved_;
};

// Registers the creature movers (the game's and the recording one) and the
// level-of-detail mover kit with the class manager.
void RegisterCreatureMoverKit(ClassManager_K& cm);

class CreatureFixture : public MoverFixture {
 protected:
  void SetUp() override;
  // A mover of the class on the node, made by name, with an engine moving
  // agent that has adopted it.
  template <class M = RecordingCreatureMove_G>
  M* Creature(const char* node, const char* moverClass = "RecordingCreatureMove_G") {
    return dynamic_cast<M*>(MakeCreature(node, moverClass));
  }
  CreaturesMove_G* MakeCreature(const char* node, const char* moverClass);
  // Makes the creature's agent a player for the game's answers.
  void MakePlayer(CreaturesMove_G* m);
  // Makes it a player or takes that back.
  void SetPlayer(CreaturesMove_G* m, bool player);

  RecordingGameServices_G game;
  CreatureToy_G* agent = nullptr;
};
