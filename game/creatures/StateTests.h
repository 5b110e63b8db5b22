#pragma once
// The tests the state functions share about the ground, the water and the
// creatures around.
class CreaturesMove_G;

// Whether the creature is among the n nearest to the players.
bool PST_TOOLS_IsCloseEnemyNb(const CreaturesMove_G* mover, long n);
// The depth of the water the creature stands in, and how far that is beyond
// the depth at which it swims; neither is measured yet (0).
float PST_TOOLS_GetRealWaterDepth(const CreaturesMove_G* mover);
float PST_TOOLS_GetWaterDepth(const CreaturesMove_G* mover);
