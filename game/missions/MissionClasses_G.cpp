/*
 * Connects the missions to the core by installing the mission services, filling level hooks and
 * registering classes by name. The hooks capture nothing and look the manager up on each call, so
 * they can be set before a manager exists.
 */
#include "game/missions/MissionClasses_G.h"

#include "engine/program/Globals.h"
#include "game/core/GameClassFactories_G.h"
#include "game/core/LevelHooks_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/missions/DravenuAgent.h"
#include "game/missions/DravenuMove.h"
#include "game/missions/MissionManager_G.h"

namespace {
MissionManager_G* Manager() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  return sm ? dynamic_cast<MissionManager_G*>(ResolveHandle_K(sm->GetMissionManager())) : nullptr;
}
}  // namespace

void ProvideMissionClasses_G() {
  MissionManager_G::InstallForCore();
  // Without a manager the notification is dropped.
  GetLevelHooks_G().levelWillChange = [](long level) {
    if (MissionManager_G* m = Manager()) m->LevelWillChange(level);
  };
  // Without a manager the answer is false, so the loading screen is not forbidden.
  GetLevelHooks_G().missionForbidLoadingScreen = [] {
    MissionManager_G* m = Manager();
    return m && m->MissionForbidLoadingScreen();
  };
  GetLevelHooks_G().playerLifeDecreased = [] {
    if (MissionManager_G* m = Manager()) m->PlayerLifeDecreased();
  };
  ProvideGameClass_G("MissionManager_G", MissionManager_G::NewObject);
  ProvideGameClass_G("DravenuMove", DravenuMove::NewObject);
  ProvideGameAgentClass_G("DravenuAgent", DravenuAgent::NewObject, DravenuAgent::InitClass, &DravenuAgent::categories);
}
