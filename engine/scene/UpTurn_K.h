#pragma once
// A turn about the vertical axis, as the camera zones build their views.
#include "engine/core/Math3D_K.h"
#include "engine/core/Trigo_K.h"

namespace up_turn_k {

inline Quat TurnAboutUp(float angle) {
  Vec2f sc;
  O_SinCos(sc, angle * 0.5f);
  return Quat(0.0f, sc.x, 0.0f, sc.y);
}

}  // namespace up_turn_k
