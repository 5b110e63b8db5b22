#pragma once
// One walkway of the level's wandering network, as the level's wandering-path
// service reads it from a spline node's keyword lines and as the wanderers'
// tools read it: what a walker does at each end (animation, wait, the
// missions that must be won or open before it goes on) and which splines it
// may take next, with which probability. The first of each pair serves a
// walker arriving at the spline's start, the second one arriving at its end.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/scene/Node_K.h"

class MissionDef_G;

struct WanderingNextSpline_G {
  // -1 until normalised when the line gave none.
  float probability = -1.0f;
  Node_KHdl spline;
};

using WanderingNextSplines_G = DynArray_K<WanderingNextSpline_G, 2, 1, 1, 4>;

struct WanderingSpline_G {
  int32_t anims[2] = {-1, -1};
  float waits[2] = {0.0f, 0.0f};
  // Won and open gates of the start, then of the end; null holds nothing.
  const MissionDef_G* wonGates[2] = {nullptr, nullptr};
  const MissionDef_G* openGates[2] = {nullptr, nullptr};
  Node_KHdl spline;
  // The successors taken after the end, then after the start.
  WanderingNextSplines_G endNext;
  WanderingNextSplines_G startNext;

  // Gives the successors without a probability an equal share of what the
  // others leave of 1.
  static void NormalizeProba(WanderingNextSplines_G& list);
  // A successor drawn at random by the list's probabilities, the last one
  // taking what the others leave; null for an empty list.
  static Node_KHdl GetNextSpline(const WanderingNextSplines_G& list);
};

using WanderingSplines_G = DynArray_K<WanderingSpline_G, 2, 1, 1, 4>;
