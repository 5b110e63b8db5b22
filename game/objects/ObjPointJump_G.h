#pragma once
// A jump point of the level: for now only what the point-jump states call of
// it.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"

class Player_G;

class ObjPointJump_G {
 public:
  virtual ~ObjPointJump_G() = default;
  // The jump point's world position into `out`.
  virtual void GetPos(Vec3f* out);
  virtual void PlayerJustJump(Player_G* player);
  virtual void PlayerJustLanded(Player_G* player);

  Node_KHdl node;
  // The bone whose helper icons hide with the jump point's.
  uint32_t bone = 0;
};
