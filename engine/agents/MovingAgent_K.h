#pragma once
// An animated agent with a mover: the manipulator that moves and collides
// the agent's node each frame in place of the game's node manipulator. The
// agent makes the mover (class flag 0x1: a plain "ObjectMove_K"), binds it
// to its node, declares it to its game, and suspends and restores it with
// itself.
#include <cstdint>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/agents/ObjectMove_K.h"

class MovingAgent_K : public AnimatedAgent_K {
  ABC_AGENT_CLASS(AnimatedAgent_K)

 public:
  // Class flags of the agents with movers.
  enum : uint32_t {
    AF_OBJECT_MOVE = 0x1,
    AF_THROWABLE = 0x4,
    AF_LOD_MOVE = 0x8,
    AF_VEHICLE = 0x10,
    AF_IN_FLIGHT = 0x10000,
    AF_HAS_MOVER = 0x4000000,
  };

  static BaseObject_K* NewObject();
  static void InitClass();

  MovingAgent_K();
  ~MovingAgent_K() override;

  void Init() override;
  bool MarkHandles() override;
  void Suspend() override;
  void Restore() override;
  void UseNode(Node_KHdl& node) override;
  void RegisterWithGame(Game_KHdl& game) override;
  void UnRegisterFromGame(Game_KHdl& game) override;

  // Adopts the mover: it moves this agent's node and tells this agent.
  void SetObjectMove(const BaseObject_KHdl& mover);
  const ObjectMove_KHdl& GetObjectMove() const { return mover_; }

 protected:
  // Makes a mover of the class and adopts it; without the class the agent
  // stays without a mover.
  void MakeMover(const char* cls);

  ObjectMove_KHdl mover_;
};
