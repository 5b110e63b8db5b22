#pragma once
// The thief's detection volume: it remembers whether the rat hero stands in
// it and which object a player last carried inside it, so that a thief whose
// spawn point holds the volume can go and steal that object.
#include "engine/agents/VolumeAgent_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Math3D_K.h"

class IT_Carrying;

class DetectVolumeAgent_G : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)
 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  // The agent kind bits the thief's states know the volume by.
  static constexpr uint32_t kKindDetect = 0x400000, kKindVolume = 0x4000000;

  DetectVolumeAgent_G();
  virtual ~DetectVolumeAgent_G() = default;
  void Init() override;
  void Reset() override;
  // A player or a carried object entering counts as being inside.
  void Entering(const Agent_KHdl& agent) override;
  void Inside(const Agent_KHdl& agent) override;
  void Exiting(const Agent_KHdl& agent) override;
  // The last carried object seen inside the volume; false when none.
  virtual bool GetLastCarryingObject(BaseObject_KHdl& out);
  // Its node's position; false when none, or when a non-player carries it.
  virtual bool GetLastCarryingObjectPos(Vec3f& out);
  IT_Carrying* GetLastCarried();

  // 1 while the rat hero stands inside.
  uint8_t occupied = 0;
  // The last object seen inside while a player carried it; it stays
  // recorded when put down inside, until it leaves or another replaces it.
  BaseObject_KHdl lastCarried;
};
