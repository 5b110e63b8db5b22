#pragma once
// The record of a game camera command: three words, three vectors, three
// floats, a byte, six floats, a byte, a float and a byte. The cut-scene
// script and the creatures' catch fill it below the camera; the camera reads
// it. Which camera gets a command and what the fields mean belong to the
// camera and the command.
#include <cstdint>

#include "engine/core/Math3D_K.h"

struct CAM_COMMUNICATION {
  // The words name nodes by their handle words, or carry a mode.
  uint32_t words[3] = {0, 0, 0};
  Vec3f vectors[3] = {Vec3f(0, 0, 0), Vec3f(0, 0, 0), Vec3f(0, 0, 0)};
  float floats[3] = {0.0f, 1.0f, 1.0f};
  uint8_t firstByte = 0;
  float moreFloats[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  // Set: the camera the command leaves for is rebuilt, or placed at once.
  uint8_t secondByte = 0;
  float lastFloat = 0.0f;
  uint8_t lastByte = 0;
};
