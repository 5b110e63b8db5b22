#pragma once
// The agent of a node that carries a particle effect: scene fragments and
// scripts reset, replay, pause and resume the effect through it. The effect
// itself comes with the particle players; until then the controls have
// nothing to act on.
#include "engine/agents/Agent_K.h"

class ParticlesAgent_K : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  void Reset() override;
  virtual void Replay();
  virtual void Pause();
  virtual void Resume();
};
