#pragma once
// The engine's agent of the scene: an agent bound to one node and registered
// with one game. It resets keeping chosen categories, sends a message to the
// agents of a whole node subtree, plays sounds on its node, and answers the
// hooks (collision messages, interaction rights, movers) that derived classes
// give their own meaning.
#include <cstdint>

#include "engine/agents/ABC_Agent.h"
#include "engine/agents/AgentSeams_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/scene/Node_K.h"

class BoneNode_K;

// The squared view distances copied into every new agent.
extern float User_DefaultAgentMaxSqrDistActive;
extern float User_DefaultAgentMinSqrDistActive;

class Agent_K : public ABC_Agent {
  ABC_AGENT_CLASS(ABC_Agent)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  Agent_K();
  ~Agent_K() override;

  void Init() override;

  virtual void Reset();
  virtual void UseNode(Node_KHdl& node);
  virtual void RegisterWithGame(Game_KHdl& game) { game_ = game; }
  virtual void UnRegisterFromGame(Game_KHdl& game);
  // 1 refuses; the engine's agents answer 2 whatever they are asked.
  virtual unsigned long long AuthorizeInteractionWith(Agent_KHdl& other, unsigned long long interaction);
  virtual bool GetCollisionMessageIn(int&) { return false; }
  virtual bool GetCollisionMessageOut(int&) { return false; }
  virtual bool GetCollisionMessageContactActive(int&) { return false; }
  virtual bool GetCollisionMessageContactPassive(int&) { return false; }
  virtual void SetCollisionMessageContactActive(int) {}
  virtual void SetCollisionMessageContactPassive(int) {}
  virtual bool GetCollisionMessageAction(int&) { return false; }
  virtual void SetCollisionMessageAction(int) {}
  virtual void RemoveObjectMove(uint32_t) {}
  virtual void AddObjectMove(uint32_t) {}
  virtual long GetDisplayValue(Name_K, Name_K) { return 65535; }
  // The animation player of an agent that plays animations (class flag
  // 0x80); the movers push its dynamic bones. Null for the others.
  virtual const PlayAnim_KHdl& GetPlayAnim() const;

  // Sounds of the agent's class on its node (or on the node given), through
  // the sound manager; without one nothing plays (a play answers -1).
  long SetSound(long soundId, unsigned long flags, Node_K* node = nullptr, BoneNode_K* bone = nullptr);
  void SetSoundPitchRatio(long soundId, float ratio, Node_K* node = nullptr, BoneNode_K* bone = nullptr);
  void SetSoundVolumeFactor(long soundId, float factor, Node_K* node = nullptr, BoneNode_K* bone = nullptr);
  void StopSound(long soundId, Node_K* node = nullptr);
  bool GetSoundIsPlaying(long soundId, Node_K* node = nullptr, BoneNode_K* bone = nullptr);
  void StopSoundOnNode(const Node_KHdl& node, bool all);

  // Sends the message, with this agent as sender, to the agent of the node
  // and of every node below it, depth first, and with siblings to the later
  // siblings of the node and their subtrees too. A node whose object type t
  // has bit 1 << t in the excluded mask is passed over, its subtree not.
  void RecurseMsg(Node_K* node, int msg, float param, unsigned long excludedTypes, bool siblings);

  const Node_KHdl& GetNode() const { return node_; }
  const Game_KHdl& GetGame() const { return game_; }
  CategoryIds_K& GetKeptCategories() { return keptCategories_; }
  // The sound class is looked up from the node's object when a node is taken.
  static constexpr uint32_t kSoundClassFromNode = 0x4000;
  long GetSoundClass() const { return soundClass_; }

  float suspendDist;
  float wakeDist;
  // Bits the game's agent classes set on their agents: which kind of game
  // agent this is (0 for the engine's own).
  uint32_t agentFlags = 0;

 protected:
  CategoryIds_K keptCategories_;
  long soundClass_ = -1;
  Node_KHdl node_;
  Game_KHdl game_;
};
