#pragma once
// A carriable object of the level: picked up, carried, thrown and dropped by
// the creatures. For now only what the creatures call of it, with no carriable
// object in the level: the list is empty, the queries find nothing and letting
// go has nothing to do.
#include "engine/agents/Throwable_K.h"
#include "engine/core/Math3D_K.h"

class CreaturesMove_G;

class IT_Carrying : public Throwable_K {
  ABC_AGENT_CLASS(Throwable_K)
 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  // Action flags from the node's keywords.
  enum : unsigned long { HIDE = 0x2, FLY = 0x4, BATON = 0x8, CHILI = 0x10, SMALL = 0x80, SHIELD = 0x100 };

  static long GetAgentCount();
  static IT_Carrying* GetIndAgent(unsigned long index);
  // The carriable object nearest to the point, or null.
  static IT_Carrying* GetNearestCarrying(const Vec3f& pos);
  // The grab test of the carry states: 0 when an object was caught for the
  // creature, 2 when none.
  static long CollisionWithPlayer(const Vec3f& reach, CreaturesMove_G* mover);

  // Links the object to the creature's mover as its carried object.
  virtual void CarryObject(CreaturesMove_G* mover);
  // Makes the carrier let go: thrown (strongThrow: the stronger throw; a
  // force of 0 or more replaces the default, -1 keeps it), hidden to respawn
  // when hide is set, carrier and object unlinked.
  virtual void StopCarryObject(bool strongThrow, bool hide, float force);
  // The magnet point in world space; false without a magnet offset.
  virtual bool GetMagnetPoint(Vec3f& out);
  virtual void Explode();
};
