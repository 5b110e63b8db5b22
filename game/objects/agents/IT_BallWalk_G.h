#pragma once
// A walking ball of the level: a node (at the ball's centre) whose keyword
// line "RADIUS" gives its radius in hundredths (50 by default), with its
// mover IT_BallWalkMove_G, which rolls it under the player standing on it.
// The balls of the loaded games form one list, in the order they took their
// nodes.
#include "engine/agents/MovingAgent_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"
#include "game/objects/agents/ObjectList_G.h"

class IT_BallWalk_G : public MovingAgent_K {
  ABC_AGENT_CLASS(MovingAgent_K)
 public:
  // Forgets every listed one (the game layer closing).
  static void FlushInstances();
  static BaseObject_K* NewObject();
  static void InitClass();
  // The kind bit of a walking ball.
  static constexpr uint32_t kKindBallWalk = 0x10000000;

  IT_BallWalk_G() { agentFlags |= kKindBallWalk; }
  ~IT_BallWalk_G() override;
  // The ball's own mover in place of the plain one.
  void Init() override;
  // A ball that carries the player keeps rolling.
  void Suspend() override;
  void UseNode(Node_KHdl& node) override;
  static long GetAgentCount();
  // Null past the count.
  static IT_BallWalk_G* GetIndAgent(unsigned long index);
  // Whether a creature at the position may land on the ball: the ball shown
  // and free, its landing timer run out, the position within 0.25 in height
  // and 0.2 across of its top.
  virtual bool CanLand(const Vec3f& pos, const Node_KHdl& node);

 private:
  static ObjectList_G<IT_BallWalk_G> instances_;
};
