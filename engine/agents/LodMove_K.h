#pragma once
// The mover of a level-of-detail object: the manipulator that carries an
// agent's node. For now it holds its node and the camera agent that follows
// it, and puts the node where it is told: the ground search of its placement
// and the move and collision steps come with the world's collision queries.
#include "engine/agents/ABC_Agent.h"
#include "engine/agents/ObjectMove_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

class LodMove_K;
using LodMove_KHdl = AgentHdl_K<LodMove_K>;

class LodMove_K : public ObjectMove_K {
 public:
  static BaseObject_K* NewObject();
  // Tells the node's agent of the collision volumes it enters and leaves.
  void Update(float dt) override;
  bool MarkHandles() override;

  void SetNodeObject(const Node_KHdl& node, long piece);
  Node_KHdl GetNode(long piece) const { return piece == 0 ? node_ : Node_KHdl(); }
  void SetCameraAgent(const BaseObject_KHdl& agent) { cameraAgent_ = agent; }
  const BaseObject_KHdl& GetCameraAgent() const { return cameraAgent_; }
  Quat GetRot(long piece) const;

  // Puts the node at pos with rotation rot, in world terms. The ground
  // search below the point (the step up and the depth down) needs the
  // world's queries; until they exist the node stands at pos.
  void SetAtGroundAndRot(World_K* world, const Vec3f& pos, const Quat& rot, float stepUp, float depth);
  void ResetPosAndRot(const Vec3f& pos, const Quat& rot);

 private:
  Node_KHdl node_;
  BaseObject_KHdl cameraAgent_;
};
