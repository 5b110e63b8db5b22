#pragma once
// An updraft volume: a column of rising air whose upward push, strongest at
// its bottom, falls to nothing at its top. Nothing enters it; the gliding
// creatures ask it for the push where they are.
#include "engine/agents/VolumeAgent_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "game/objects/agents/ObjectList_G.h"

class FlyUpVolumeAgent_G : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)
 public:
  // Forgets every listed one (the game layer closing).
  static void FlushInstances();
  static BaseObject_K* NewObject();
  static void InitClass();
  ~FlyUpVolumeAgent_G() override;
  // Lists the volume with its world box and push.
  void RegisterWithGame(Game_KHdl& game) override;
  // The upward force at the point from the first updraft that holds it,
  // scaled by the height left to its top; 0 outside every updraft.
  static float GetForceVolumes(const Vec3f& pos);

  Box_K box{};
  float force = 2.0f;
  float bottom = 0.0f, top = 0.0f;

 private:
  static ObjectList_G<FlyUpVolumeAgent_G> instances;
};
