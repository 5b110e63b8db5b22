#pragma once
// How a cut-scene looks on screen, as its agent and its script commands both
// set it: the renderer's depth of field, and the black strips' slide.
#include <cstdint>

#include "engine/render/Renderer_K.h"

namespace cut_scene_look_g {

// Renderer effect bits the cut-scene switches.
inline constexpr uint32_t kFxDepthOfField = Renderer_K::kDepthOfField;
// The black strips: how long they take to come in, and how high they stand.
inline constexpr float kStripTime = 0.3f;
inline constexpr float kStripHeight = 0.175f;

}  // namespace cut_scene_look_g
