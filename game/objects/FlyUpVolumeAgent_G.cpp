#include "game/objects/FlyUpVolumeAgent_G.h"

float FlyUpVolumeAgent_G::GetForceVolumes(const Vec3f&) { return 0.0f; }
