/*
 * Holds a creature still while the fishing mission runs: its speed is zeroed once, on the state's
 * first frame, and no other state is requested here.
 */
#include "game/creatures/FishingStates.h"

#include "game/creatures/CreatureMissionServices_G.h"
#include "game/creatures/CreaturesMove_G.h"

namespace {
// The pointer fishing game places the hero itself.
constexpr long kFishingMission = 19;
}  // namespace

int32_t PST_Func_FishingWait(CreaturesMove_G* mover, float, PCommand_K&) {
  mover->UpdateFastPtrs();
  if (!mover->agentPtr || !CreatureMissionServices_G::Get().IsMissionActive(kFishingMission, nullptr)) return 0;
  if (mover->isFirstFrame) mover->SetTotalSpeed(VEC3F_NULL);
  return 0;
}
