#include "game/missions/MissionClasses_G.h"

#include "game/core/GameClassFactories_G.h"
#include "game/missions/DravenuAgent.h"
#include "game/missions/DravenuMove.h"
#include "game/missions/MissionManager_G.h"

void ProvideMissionClasses_G() {
  MissionManager_G::InstallForCore();
  ProvideGameClass_G("MissionManager_G", MissionManager_G::NewObject);
  ProvideGameClass_G("DravenuMove", DravenuMove::NewObject);
  ProvideGameAgentClass_G("DravenuAgent", DravenuAgent::NewObject, DravenuAgent::InitClass, &DravenuAgent::categories);
}
