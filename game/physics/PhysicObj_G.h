#pragma once
// The mover of an object driven by the game's rigid-body simulation. For now
// its least form: made by name, its notices do nothing yet.
#include "engine/agents/LodMove_K.h"

class PhysicObj_G : public LodMove_K {
 public:
  static BaseObject_K* NewObject();

  // What the simulation tells a body; the bodies of later issues answer.
  virtual void UponWakeUp() {}
  virtual void UponSleep() {}
  virtual void UponExplode() {}
  virtual void OutOfMap() {}
  virtual void StuckToGround() {}
  virtual void UponInitPosition() {}
  virtual void SetForceExplode() {}
  virtual void AfterHeightStabilized() {}
  virtual float GetRelativeTimerBoost() { return 1.0f; }
};
