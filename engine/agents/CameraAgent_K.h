#pragma once
// The agent that owns the camera of one viewport of a game: its camera
// manipulator and the viewport it films. The game suspends and restores it
// with the players and binds it to the mover it follows. For now it holds the
// manipulator (made of "CameraEngineZone_K" when that class can be built),
// the viewport and the followed mover; the viewport's particle effects and
// the suspension on a cut-scene's start come with those classes.
#include <cstdint>

#include "engine/agents/Agent_K.h"
#include "engine/agents/LodMove_K.h"

class CameraAgent_K;
using CameraAgent_KHdl = AgentHdl_K<CameraAgent_K>;

class CameraAgent_K : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  // Class flags read by this agent.
  enum : uint32_t {
    CAF_OWN_MANIPULATOR = 0x800,
    CAF_NEVER_SUSPENDED = 0x20000,
    CAF_NEVER_RESTORED = 0x40000,
  };

  static BaseObject_K* NewObject();
  static void InitClass();

  CameraAgent_K();
  void Init() override;
  bool MarkHandles() override;
  void Reset() override;
  void Suspend() override;
  void Restore() override;

  virtual long GetNbCameraManipulator() { return 0; }
  virtual BaseObject_KHdl& GetCameraManipulator(long) { return cameraManip_; }
  // Both reach the camera manipulator too when it is a camera engine.
  virtual void SetViewport(long viewport);
  void SetLodMove(LodMove_KHdl& mover);

  long GetViewport() const { return viewport_; }
  const LodMove_KHdl& GetLodMove() const { return lodMove_; }

 private:
  BaseObject_KHdl cameraManip_;
  long viewport_ = -1;
  LodMove_KHdl lodMove_;
};
