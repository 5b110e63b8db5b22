#pragma once
// The record of a game camera command: three words, vectors and three floats.
// The cut-scene script fills it in the core; the camera reads it. Which
// camera gets a command and what the words mean belong to the camera.
#include <cstdint>

#include "engine/core/Math3D_K.h"

struct CAM_COMMUNICATION {
  // The words name nodes by their handle words, or carry a mode.
  uint32_t words[3] = {0, 0, 0};
  Vec3f vectors[2] = {Vec3f(0, 0, 0), Vec3f(0, 0, 0)};
  float floats[3] = {0.0f, 1.0f, 1.0f};
};
