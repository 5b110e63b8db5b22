#pragma once
// A switch of the level. For now only what the creatures call of it, with none
// in the level: the queries find nothing.
#include "engine/core/Math3D_K.h"
#include "engine/agents/AnimatedAgent_K.h"

class IT_Switch : public AnimatedAgent_K {
  ABC_AGENT_CLASS(AnimatedAgent_K)
 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  virtual ~IT_Switch() = default;
  // Tests the player's action (kind, direction) against every switch near
  // the player; true when one switched.
  static bool CollisionWithPlayer(unsigned long action, const Vec3f& dir);
  // Advances the switch to its next position.
  virtual void SwitchAction();
  // Resets every switch (a game reset); there are none listed yet.
  static void ResetAll() {}
};
