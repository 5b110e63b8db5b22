#pragma once
// A breakable object of the level. For now only what the creatures call of it,
// with none in the level: the queries find nothing.
#include "engine/core/Math3D_K.h"
#include "engine/agents/Agent_K.h"

class CreaturesMove_G;
struct Segment_K;

class IT_Break : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)
 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  // The actions a breakable may accept.
  enum : unsigned long { BOMB = 0x40, CHARGE = 0x100, ACTION = 0x200, PUNCH = 0x400 };

  virtual ~IT_Break() = default;
  static long GetAgentCount();
  static IT_Break* GetIndAgent(unsigned long index);
  // Tests the action along the segment from the main player's position
  // raised by 0.25 along the offset against every breakable; true when one
  // broke.
  static bool CollisionWithPlayer(unsigned long action, const Vec3f& offset);
  // Breaks the object when it accepts the action and the segment meets it.
  virtual bool TestBreak(unsigned long action, const Segment_K& segment, CreaturesMove_G* mover);
  virtual void Break(bool silent);
};
