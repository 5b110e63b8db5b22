#include "engine/agents/ParticlesAgent_K.h"

ABC_CategoryList ParticlesAgent_K::categories;

void ParticlesAgent_K::Reset() { Agent_K::Reset(); }

void ParticlesAgent_K::Replay() {}

void ParticlesAgent_K::Pause() {}

void ParticlesAgent_K::Resume() {}
