#include "game/creatures/StateTests.h"

#include "game/creatures/CreaturesMove_G.h"

bool PST_TOOLS_IsCloseEnemyNb(const CreaturesMove_G* mover, long n) { return mover->distanceRank <= n; }

float PST_TOOLS_GetRealWaterDepth(const CreaturesMove_G*) { return 0.0f; }

float PST_TOOLS_GetWaterDepth(const CreaturesMove_G*) { return 0.0f; }
