#pragma once
// A light volume of the level. For now only what the creatures call of it,
// with none in the level: the queries find nothing.
#include "engine/core/Math3D_K.h"
#include "engine/agents/VolumeAgent_K.h"

class SeadZone_K;
struct Sphere_K;

class LightVolumeAgent_G : public VolumeAgent_K {
  ABC_AGENT_CLASS(VolumeAgent_K)
 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  virtual ~LightVolumeAgent_G() = default;
  // The smallest light volume around the sphere into `found` (null when
  // none); true when there is one.
  static bool GetSmallestLightVolume(SeadZone_K& zone, LightVolumeAgent_G** found, const Sphere_K& sphere);
};
