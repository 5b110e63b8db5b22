#pragma once
// The agent that sits on a collision volume's node and hears of the movers
// that enter it, stay in it and leave it. It reads the volume's parameters
// for the game's volume agents built on it (the meaning of each parameter
// belongs to the class that reads it), restarts the volume's animations
// whenever a mover enters, and rewinds them on message 58.
// SubLevelVolumeAgent_K keeps its game and does nothing when movers pass.
#include "engine/agents/Agent_K.h"
#include "engine/scene/CollisionVol_K.h"

class VolumeAgent_K : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  enum : int { MSG_RESET_ANIMS = 58 };

  static BaseObject_K* NewObject();
  static void InitClass();

  void UseNode(Node_KHdl& node) override { Agent_K::UseNode(node); }

  // Waits for message 58 and rewinds the animations; active from the start.
  virtual long VolumeAnimReset(behavior_state_type code, ABC_Behavior* rec);
  // Node animations, then material animations.
  virtual void StartAnims();
  // Node animations only: material animations are not rewound.
  virtual void ResetAnims();
  // What the movers' volume updates call, with the mover's agent.
  virtual void Entering(const Agent_KHdl& agent);
  virtual void Inside(const Agent_KHdl&) {}
  virtual void Exiting(const Agent_KHdl&) {}
  virtual void Staying(const Agent_KHdl&) {}

  // The volume on the agent's node; null when the node carries none.
  CollisionVol_K* GetVolume() const;
  // Null handles and 0 without a volume or outside its lists.
  Node_KHdl GetNodeParam(long index) const;
  float GetFloatParam(long index) const;
  long GetNbNodeAnim() const;
  AnimFrame_KHdl GetNodeAnim(long index) const;
};

class SubLevelVolumeAgent_K : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  void RegisterWithGame(Game_KHdl& game) override;
  void Entering(const Agent_KHdl&) override {}
  void Inside(const Agent_KHdl&) override {}
  void Exiting(const Agent_KHdl&) override {}

  const Game_KHdl& GetSubLevelGame() const { return subLevelGame_; }

 private:
  Game_KHdl subLevelGame_;
};
