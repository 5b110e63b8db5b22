#include "game/objects/LightVolumeAgent_G.h"

bool LightVolumeAgent_G::GetSmallestLightVolume(SeadZone_K&, LightVolumeAgent_G** found, const Sphere_K&) {
  if (found) *found = nullptr;
  return false;
}
