#pragma once
// A jump point of the level: a node of the level's jump-point service where
// a creature perches. Without an animated object it has no landing or
// take-off animation to play.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/scene/Node_K.h"

class Player_G;

class ObjPointJump_G : public MemObject_K {
 public:
  virtual ~ObjPointJump_G() = default;
  // The jump point's world position into `out`; false once its node is gone.
  virtual bool GetPos(Vec3f* out);
  virtual void PlayerJustJump(Player_G* player);
  virtual void PlayerJustLanded(Player_G* player);

  Node_KHdl node;
  // The bone whose helper icons hide with the jump point's.
  uint32_t bone = 0;
  // The action-prompt icons of its node are hidden (a creature stands on it).
  uint8_t helpersHidden = 0;
};
