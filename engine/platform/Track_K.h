#pragma once
// One of the sound manager's 32 tracks: a sound playing on a scene node (at a
// bone when one is given), a streamed dialogue line or the music, with what
// placing it against the listeners needs from frame to frame. The occluders'
// sound path reads and fills its far distance, its distance, its zones and
// its factor.
#include <cstdint>

#include "engine/agents/ABC_Agent.h"
#include "engine/platform/Sound_K.h"
#include "engine/scene/Node_K.h"

class BoneNode_K;

struct Track_K {
  // Track flags.
  enum : uint32_t {
    TF_PLAYING = 0x1,
    TF_MUTED = 0x2,
    TF_START_PENDING = 0x4,
    TF_LOOPING = 0x10,
    TF_NO_PAN = 0x20,
    TF_NO_ATTENUATION = 0x40,
    TF_NO_SURROUND_DEPTH = 0x100,
    TF_STREAM = 0x200,
    TF_FADING = 0x400,
    TF_UNPANNED = 0x800,
    TF_KEEP_OUT_OF_RANGE = 0x1000,
    TF_OCCLUSION = 0x4000,
    TF_DIALOGUE = 0x8000,
    TF_LINKED = 0x10000,
    TF_NO_CATEGORY_VOLUME = 0x20000,
  };
  static constexpr float kDefaultNear = 1.0f;
  static constexpr float kDefaultFar = 24.0f;

  Sound_KHdl sound;
  Node_KHdl node;
  BoneNode_K* bone = nullptr;
  float age = 0.0f;
  uint8_t active = 0;
  float fadeRate = 0.0f;
  float fadeLevel = 1.0f;
  uint32_t frequency = 0;
  float volumeFactor = 1.0f;
  ABC_AgentHdl agent;
  int32_t message = 0;
  uint32_t flags = 0;
  float nearDistance = kDefaultNear;
  float maxDistance = kDefaultFar;  // the far distance: silence from it on
  float currentDistance = 0.0f;     // to the listener of the last viewport placed
  // -1 while no path is known; the second and third take the zones of the
  // listener and of the sound.
  int32_t zones[3] = {-1, -1, -1};
  // 1 when no path is known, else the path's length over the current
  // distance, at least 1: the distance heard is lengthened by it.
  float factor = 1.0f;
};
