#pragma once
// The agent that owns the camera of one viewport of a game: its camera
// manipulator (made of "CameraEngineZone_K" unless a derived class makes its
// own), the viewport it films, and the viewport's particle effects (the
// system library's nodes "FX_VP_0" to "FX_VP_3", cloned into the game when
// the agent registers), which pause, hide and show with the camera. The game
// suspends and restores it with the players and binds it to the mover it
// follows; a cut-scene starting in its viewport (message 43) suspends it.
#include <cstdint>

#include "engine/agents/Agent_K.h"
#include "engine/agents/LodMove_K.h"
#include "engine/agents/ParticlesAgent_K.h"
#include "engine/core/DynArray_K.h"

class CameraAgent_K;
using CameraAgent_KHdl = AgentHdl_K<CameraAgent_K>;
using ParticlesAgent_KHdl = AgentHdl_K<ParticlesAgent_K>;

class CameraAgent_K : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  // Class flags read by this agent, on itself and on its effect agents.
  enum : uint32_t {
    CAF_OWN_MANIPULATOR = 0x800,
    CAF_NEVER_SUSPENDED = 0x20000,
    CAF_NEVER_RESTORED = 0x40000,
    // On the sender of message 43: a cut-scene with no camera of its own.
    CAF_SENDER_NO_CAMERA = 0x1000000,
  };
  // A cut-scene starts in the viewport of the message's parameter.
  enum : int { MSG_RTC_STARTED = 43 };
  static constexpr long kNbEffects = 4;
  // Node flag set on the cloned effect nodes.
  static constexpr unsigned long kEffectNodeFlag = 0x4000000;
  // The viewport-hiding bits of the per-instance data, one per viewport.
  static constexpr uint32_t kHiddenInViewports = 0xF000;
  static constexpr uint32_t kHiddenInViewport = 0x1000;

  static BaseObject_K* NewObject();
  static void InitClass();

  CameraAgent_K();
  ~CameraAgent_K() override;
  void Init() override;
  bool MarkHandles() override;
  void Suspend() override;
  void Restore() override;
  void Reset() override;
  // Binds the manipulator to the game and makes the viewport's effects,
  // suspended and hidden.
  void RegisterWithGame(Game_KHdl& game) override;
  // Deletes the effects' agents and nodes.
  void UnRegisterFromGame(Game_KHdl& game) override;

  virtual long GetNbCameraManipulator() { return 0; }
  virtual BaseObject_KHdl& GetCameraManipulator(long) { return cameraManip_; }
  // Both reach the camera manipulator too when it is a camera engine.
  virtual void SetViewport(long viewport);
  // A camera message for the manipulator (nothing without one).
  virtual void InterpMessage(int msg, float param);
  // Suspends the camera when a cut-scene starts in its viewport.
  virtual long CameraAgentSuspend(behavior_state_type code, ABC_Behavior* rec);

  void SetLodMove(LodMove_KHdl& mover);
  // The effects: paused and resumed by the game camera's effect update, shown
  // again in this viewport only (unhidden when show is set).
  virtual void FxPause();
  virtual void FxResume();
  virtual void FxRestore(bool show);

  long GetViewport() const { return viewport_; }
  const LodMove_KHdl& GetLodMove() const { return lodMove_; }
  long GetNbEffects() const { return effects_.GetSize(); }
  const ParticlesAgent_KHdl& GetEffect(long i) const { return effects_[i]; }

 private:
  BaseObject_KHdl cameraManip_;
  long viewport_ = -1;
  DynArray_K<ParticlesAgent_KHdl, 8, 1, 1, 4> effects_;
  LodMove_KHdl lodMove_;
};
