#pragma once
// A CPU evaluation of the graphics device's combiner for one fragment, written
// from the console's rules (lit channels, stages, fog) apart from the GL back
// end's generated shaders, so that a picture can be checked against it.
#include <array>

#include "host/gfx/Backend.h"

namespace tevtest {

struct Fragment {
  float eye[3] = {0, 0, 0};     // camera-space position
  float normal[3] = {0, 0, 1};  // camera-space normal, unit length
  host::gfx::Rgba8 vertexColor{255, 255, 255, 255};
  bool hasColor = true;
  // The texel each texture map gives here, for the maps in texMask (bit per
  // map, with its coordinates present); any other map reads white.
  host::gfx::Rgba8 texel[8] = {};
  unsigned texMask = 0;
};

// The fragment's colour, each component 0 to 1.
std::array<float, 4> Evaluate(const host::gfx::Combiner& k, const Fragment& f);
// The same as the bytes a frame stores.
host::gfx::Rgba8 EvaluateBytes(const host::gfx::Combiner& k, const Fragment& f);

}  // namespace tevtest
