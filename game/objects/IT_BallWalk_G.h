#pragma once
// A rolling ball the hero walks on. For now only what the creatures call of
// it, with none in the level: the queries find nothing.
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"
#include "engine/agents/MovingAgent_K.h"

class IT_BallWalk_G : public MovingAgent_K {
  ABC_AGENT_CLASS(MovingAgent_K)
 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  virtual ~IT_BallWalk_G() = default;
  static long GetAgentCount();
  static IT_BallWalk_G* GetIndAgent(unsigned long index);
  // Whether a creature at the position may land on the ball.
  virtual bool CanLand(const Vec3f& pos, const Node_KHdl& node);
};
