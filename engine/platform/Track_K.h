#pragma once
// A sound track of the sound manager. For now it holds only what the
// occluders' sound path fills in: how far the sound reaches, how far it is
// heard from, the zones of its path and how much the walls shorten it.
#include <cstdint>

struct Track_K {
  float maxDistance = 0.0f;
  float currentDistance = 0.0f;
  // -1 while no path is known; the second and third take the zones of the
  // listener and of the sound.
  int32_t zones[3] = {-1, -1, -1};
  // 1 when no path is known, else the path's length over the current
  // distance, at most 1.
  float factor = 1.0f;
};
