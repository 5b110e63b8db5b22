#pragma once
// The mover of a rolling ball: for now only what the ball states call of it.
// It never carries a creature yet.
#include "engine/agents/LodMove_K.h"

class CreaturesMove_G;

class IT_BallWalkMove_G : public LodMove_K {
 public:
  static BaseObject_K* NewObject();
  // The ball takes the creature and carries it from then on.
  virtual void SetCreature(CreaturesMove_G* creature);
  // Gives the creature back.
  virtual void UnSetCreature();
  // A speed boost along the creature's facing, when allowed.
  virtual void SetTurbo();
};
