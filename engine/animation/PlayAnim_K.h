#pragma once
// The animation player of an agent's skeleton. This least form holds what
// the movers ask of it: the spherical force a mover's push puts on the
// skeleton's dynamic bones. Without a dynamic-bone manipulator a player
// takes no force; the player itself comes with the animation player's work.
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Manipulator_K.h"

class PlayAnim_K : public Manipulator_K {
 public:
  void Update(float) override {}
  // The sphere, the power and a value that has no effect; false when no
  // force was taken.
  virtual bool AddSphericForce(const Sphere_K& sphere, float power, float unused);
};

class PlayAnim_KHdl : public BaseObject_KHdl {
 public:
  PlayAnim_KHdl() = default;
  PlayAnim_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  PlayAnim_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};
