#pragma once
// The mover of a level-of-detail object: the manipulator that carries an
// agent's node. For now it keeps the collision volumes of the mover base
// running (the game's mover loop moves and collides it), holds the camera
// agent that follows it, puts the node where it is told, and keeps what the zone camera reads and writes of it (its camera
// flags, offsets and the camera's feedback): the ground search of its
// placement and its own move and collision steps come with the world's
// collision queries.
#include "engine/agents/ABC_Agent.h"
#include "engine/agents/ObjectMove_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

class LodMove_K;
using LodMove_KHdl = AgentHdl_K<LodMove_K>;

class LodMove_K : public ObjectMove_K {
 public:
  static BaseObject_K* NewObject();
  void Init() override;
  void Reset() override;
  void Update(float dt) override;
  using ObjectMove_K::Update;
  bool MarkHandles() override;

  void SetCameraAgent(const BaseObject_KHdl& agent) { cameraAgent_ = agent; }
  const BaseObject_KHdl& GetCameraAgent() const { return cameraAgent_; }

  // Puts the node at pos with rotation rot, in world terms. The ground
  // search below the point (the step up and the depth down) needs the
  // world's queries; until they exist the node stands at pos.
  void SetAtGroundAndRot(World_K* world, const Vec3f& pos, const Quat& rot, float stepUp, float depth);

  // What the zone camera asks of the mover. The camera id chooses the
  // world's camera zone (-1: every zone); the node whose position picks the
  // zone whose fixed and focus set-ups are switched off.
  virtual long GetCameraId() { return -1; }
  virtual Node_KHdl GetCameraNodeDisable() { return node_; }
  // The camera's view direction and its position, told back each frame.
  virtual void SetCameraDirFromZone(Vec3f& dir) { cameraDir_ = dir; }
  virtual void SetCameraPos(Vec3f& pos) { cameraPos_ = pos; }
  const Vec3f& GetCameraDirFromZone() const { return cameraDir_; }
  const Vec3f& GetCameraPos() const { return cameraPos_; }

  void SetFixCameraEnable(uint8_t on) { fixCameraEnable = on; }
  uint8_t IsFixCameraEnable() const { return fixCameraEnable; }
  void SetFocusCameraEnable(uint8_t on) { focusCameraEnable = on; }
  uint8_t IsFocusCameraEnable() const { return focusCameraEnable; }
  Vec3f& GetVehiculeDelta() { return vehiculeDelta; }
  Vec3f& GetCameraDelta() { return cameraDelta; }
  void SetCameraDelta(const Vec3f& d) { cameraDelta = d; }
  Vec3f& GetCameraFocus() { return cameraFocus; }
  Vec3f& GetCameraDistance() { return cameraDistance; }

  uint8_t fixCameraEnable = 1;
  uint8_t focusCameraEnable = 1;
  Vec3f vehiculeDelta{0, 0, 0};
  Vec3f cameraDelta{0, 0, 0};
  // The look-at point's offset from the followed point, in the node's heading.
  Vec3f cameraFocus{0, 1, 1};
  Vec3f cameraDistance{0, 0, 0};

 private:
  Vec3f cameraDir_{0, 0, 1};
  Vec3f cameraPos_{0, 0, 0};
  BaseObject_KHdl cameraAgent_;
};
