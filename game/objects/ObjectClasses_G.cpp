/*
 * Connects the object classes to the rest of the game. ProvideObjectClasses_G first fills the
 * frame and level hooks, through which code that knows only base types can reach collectables,
 * services, mission volumes and breakables, and then registers factories under class names.
 * FlushObjectLists_G stands apart and has six classes flush their instances. The hooks rest on
 * static members and functions, so they do not depend on which objects exist when they are set.
 */
#include "game/objects/ObjectClasses_G.h"

#include "game/characters/Player_G.h"
#include "game/core/GameClassFactories_G.h"
#include "game/core/GameHooks_G.h"
#include "game/core/LevelHooks_G.h"
#include "game/core/MissionDef_G.h"
#include "game/objects/volumes/BehindCameraAgent_G.h"
#include "game/objects/volumes/CameraFxVolumeAgent_G.h"
#include "game/objects/volumes/ChangeLevelVolumeAgent_G.h"
#include "game/objects/volumes/CheckpointVolAgent_G.h"
#include "game/objects/volumes/ConditionVolumeAgent_G.h"
#include "game/objects/volumes/DetectVolumeAgent_G.h"
#include "game/objects/volumes/EndMissionVolumeAgent_G.h"
#include "game/objects/volumes/EvenementVolAgent_G.h"
#include "game/objects/volumes/FXVolumeAgent_G.h"
#include "game/objects/volumes/FallVolumeAgent_G.h"
#include "game/objects/volumes/FlyUpVolumeAgent_G.h"
#include "game/objects/volumes/HumanSeenVolumeAgent_G.h"
#include "game/objects/agents/IT_BREAKBASE_G.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/objects/agents/IT_BallWalkMove_G.h"
#include "game/objects/agents/IT_BallWalk_G.h"
#include "game/objects/agents/IT_Break.h"
#include "game/objects/agents/IT_BreakMove.h"
#include "game/objects/agents/IT_Bumper.h"
#include "game/objects/agents/IT_COLLECTMove_G.h"
#include "game/objects/agents/IT_COLLECT_G.h"
#include "game/objects/agents/IT_Carrying.h"
#include "game/objects/agents/IT_CarryingMove.h"
#include "game/objects/services/IT_Condition.h"
#include "game/objects/agents/IT_FISH_G.h"
#include "game/objects/agents/IT_FishMove_G.h"
#include "game/objects/agents/IT_Switch.h"
#include "game/objects/agents/IT_TIMED_PLATFORM_G.h"
#include "game/objects/volumes/ImpactVolumeAgent_G.h"
#include "game/objects/volumes/LightVolumeAgent_G.h"
#include "game/objects/services/LiquidFlow_G.h"
#include "game/objects/volumes/MissionVolumeAgent_G.h"
#include "game/objects/volumes/NodeVolumeAgent_G.h"
#include "game/objects/agents/ObjectAgent_G.h"
#include "game/objects/agents/PLTF02_GROUP.h"
#include "game/objects/volumes/PlatformCameraAgent_G.h"
#include "game/objects/services/PointJump_G.h"
#include "game/objects/volumes/RaftHideAgent_G.h"
#include "game/objects/volumes/RaftImmobileAgent_G.h"
#include "game/objects/volumes/RaftMoveJumpAgent_G.h"
#include "game/objects/volumes/RaftTourbillonAgent_G.h"
#include "game/objects/services/Ropes_G.h"
#include "game/objects/volumes/SASVolumeAgent_G.h"
#include "game/objects/volumes/SaveVolumeAgent_G.h"
#include "game/objects/services/Smell_G.h"
#include "game/objects/volumes/VolumeDelayedStartMove_G.h"
#include "game/objects/volumes/VolumeDelayedStart_G.h"
#include "game/objects/volumes/WakeUpDynVolAgent_G.h"
#include "game/objects/services/WanderingPath_G.h"


// The classes are named one by one, so a new class that keeps its own static instance list has to
// be added here by hand, or the flush passes it by.
void FlushObjectLists_G() {
  IT_COLLECT_G::FlushInstances();
  IT_Break::FlushInstances();
  IT_Carrying::FlushInstances();
  IT_BallWalk_G::FlushInstances();
  FlyUpVolumeAgent_G::FlushInstances();
  MissionVolumeAgent_G::FlushInstances();
}

// Has to run before one of these hooks is used or a class listed here is made by name.
void ProvideObjectClasses_G() {
  // The address is passed, not the value, because the flag changes during play and the hook's
  // owner has to reach the same variable that the collectables set.
  GetGameHooks_G().AddFrameFlag(&IT_COLLECTMove_G::factorDone);
  // Also a pointer, so a later change of animDefaultDuration is seen through the hook without
  // setting it again.
  GetLevelHooks_G().platformDuration = &PLTF02_GROUP::animDefaultDuration;
  // The hook takes a plain ABC_Agent, so its caller needs no knowledge of Player_G. An agent that
  // is not a player, or a null pointer, fails the cast and no collectable is touched.
  GetLevelHooks_G().resetAllGotoPlayer = [](ABC_Agent* player) {
    if (auto* p = dynamic_cast<Player_G*>(player)) IT_COLLECT_G::ResetAllGotoPlayer(p);
  };
  // Finds the service's real class by trying each cast in turn. The tests are independent, so an
  // unknown service or null passes through without effect. A new service class needs its own line
  // here and in serviceMinimize, or it is skipped without any error.
  GetLevelHooks_G().serviceSharedDataInit = [](BaseObject_K* service, const Game_KHdl& game) {
    if (auto* s = dynamic_cast<IT_Condition*>(service)) s->SharedDataInit(game);
    if (auto* s = dynamic_cast<Ropes_G*>(service)) s->SharedDataInit(game);
    if (auto* s = dynamic_cast<PointJump_G*>(service)) s->SharedDataInit(game);
    if (auto* s = dynamic_cast<Smell_G*>(service)) s->SharedDataInit(game);
    if (auto* s = dynamic_cast<LiquidFlow_G*>(service)) s->SharedDataInit(game);
    if (auto* s = dynamic_cast<WanderingPath_G*>(service)) s->SharedDataInit(game);
  };
  // Tests the same six classes as serviceSharedDataInit, so a service that read a game's data
  // there can give its storage back here.
  GetLevelHooks_G().serviceMinimize = [](BaseObject_K* service) {
    if (auto* s = dynamic_cast<IT_Condition*>(service)) s->Minimize();
    if (auto* s = dynamic_cast<Ropes_G*>(service)) s->Minimize();
    if (auto* s = dynamic_cast<PointJump_G*>(service)) s->Minimize();
    if (auto* s = dynamic_cast<Smell_G*>(service)) s->Minimize();
    if (auto* s = dynamic_cast<LiquidFlow_G*>(service)) s->Minimize();
    if (auto* s = dynamic_cast<WanderingPath_G*>(service)) s->Minimize();
  };
  // Sends one condition event per volume whose mission is won. With three volumes, one without a
  // mission, one with a mission not won and one won, CheckOneCondition runs once. Two volumes that
  // share a won mission would send the event twice.
  GetLevelHooks_G().wonMissionConditions = [] {
    for (long i = 0; i < MissionVolumeAgent_G::GetAgentCount(); ++i) {
      // Used below without a null test, so GetIndAgent has to return a volume for each index below
      // GetAgentCount.
      MissionVolumeAgent_G* v = MissionVolumeAgent_G::GetIndAgent(static_cast<unsigned long>(i));
      // The mission pointer is tested first because a volume may have none, and IsWon would then
      // be called through null.
      if (!v->mission || !v->mission->IsWon(false)) continue;
      // Built anew in each pass, so nothing carries over from the previous volume's event.
      ConditionSet won;
      won.kind = IT_Condition::kMissionWon;
      won.mission = v->mission;
      IT_Condition::CheckOneCondition(&won);
    }
  };
  // Resets breakables, carriables and switches together. Collectables are not called here; their
  // collected state is set through objectsFromSave.
  GetLevelHooks_G().resetObjects = [] {
    IT_Break::ResetAll();
    IT_Carrying::ResetAll();
    IT_Switch::ResetAll();
  };
  // Both arguments have the same type, so the compiler would not notice them swapped: collected
  // goes to the collectables, broken to the breakables.
  GetLevelHooks_G().objectsFromSave = [](const BitArray_K& collected, const BitArray_K& broken) {
    IT_COLLECT_G::SetCollectedFromSave(collected);
    IT_Break::SetBreakFromSave(broken);
  };
  // Plain classes, here movers and services, need just a name and a factory. The string is the key
  // the class is made by, and the compiler does not check it against the function beside it, so a
  // miscopied line still builds and shows up only when the class is asked for.
  ProvideGameClass_G("IT_FishMove_G", IT_FishMove_G::NewObject);
  ProvideGameClass_G("Ropes_G", Ropes_G::NewObject);
  ProvideGameClass_G("PointJump_G", PointJump_G::NewObject);
  ProvideGameClass_G("Smell_G", Smell_G::NewObject);
  ProvideGameClass_G("IT_Condition", IT_Condition::NewObject);
  ProvideGameClass_G("LiquidFlow_G", LiquidFlow_G::NewObject);
  ProvideGameClass_G("IT_COLLECTMove_G", IT_COLLECTMove_G::NewObject);
  ProvideGameClass_G("VolumeDelayedStartMove_G", VolumeDelayedStartMove_G::NewObject);
  ProvideGameClass_G("IT_CarryingMove", IT_CarryingMove::NewObject);
  ProvideGameClass_G("IT_BreakMove", IT_BreakMove::NewObject);
  ProvideGameClass_G("IT_BallWalkMove_G", IT_BallWalkMove_G::NewObject);
  ProvideGameClass_G("WanderingPath_G", WanderingPath_G::NewObject);
  // Agent classes also hand over their InitClass and the address of their static category list.
  // Static names are looked up in base classes too, so a class that does not declare its own can
  // still compile here and register its base's: with no NewObject of its own,
  // HumanSeenVolumeAgent_G would be made as a DetectVolumeAgent_G.
  ProvideGameAgentClass_G("IT_FISH_G", IT_FISH_G::NewObject, IT_FISH_G::InitClass, &IT_FISH_G::categories);
  ProvideGameAgentClass_G("ObjectAgent_G", ObjectAgent_G::NewObject, ObjectAgent_G::InitClass, &ObjectAgent_G::categories);
  ProvideGameAgentClass_G("IT_BREAKBASE_G", IT_BREAKBASE_G::NewObject, IT_BREAKBASE_G::InitClass, &IT_BREAKBASE_G::categories);
  // GetCollectMove accepts only an IT_COLLECTMove_G, registered above as a plain class; with
  // another mover GotoPlayer does nothing.
  ProvideGameAgentClass_G("IT_COLLECT_G", IT_COLLECT_G::NewObject, IT_COLLECT_G::InitClass, &IT_COLLECT_G::categories);
  ProvideGameAgentClass_G("VolumeDelayedStart_G", VolumeDelayedStart_G::NewObject, VolumeDelayedStart_G::InitClass, &VolumeDelayedStart_G::categories);
  ProvideGameAgentClass_G("FXVolumeAgent_G", FXVolumeAgent_G::NewObject, FXVolumeAgent_G::InitClass, &FXVolumeAgent_G::categories);
  ProvideGameAgentClass_G("EndMissionVolumeAgent_G", EndMissionVolumeAgent_G::NewObject, EndMissionVolumeAgent_G::InitClass, &EndMissionVolumeAgent_G::categories);
  ProvideGameAgentClass_G("EvenementVolAgent_G", EvenementVolAgent_G::NewObject, EvenementVolAgent_G::InitClass, &EvenementVolAgent_G::categories);
  ProvideGameAgentClass_G("SaveVolumeAgent_G", SaveVolumeAgent_G::NewObject, SaveVolumeAgent_G::InitClass, &SaveVolumeAgent_G::categories);
  ProvideGameAgentClass_G("CheckpointVolAgent_G", CheckpointVolAgent_G::NewObject, CheckpointVolAgent_G::InitClass, &CheckpointVolAgent_G::categories);
  // Derives from VolumeDelayedStart_G, whose entry comes earlier, and calls that class's InitClass
  // from its own.
  ProvideGameAgentClass_G("MissionVolumeAgent_G", MissionVolumeAgent_G::NewObject, MissionVolumeAgent_G::InitClass, &MissionVolumeAgent_G::categories);
  ProvideGameAgentClass_G("ChangeLevelVolumeAgent_G", ChangeLevelVolumeAgent_G::NewObject, ChangeLevelVolumeAgent_G::InitClass, &ChangeLevelVolumeAgent_G::categories);
  ProvideGameAgentClass_G("ImpactVolumeAgent_G", ImpactVolumeAgent_G::NewObject, ImpactVolumeAgent_G::InitClass, &ImpactVolumeAgent_G::categories);
  ProvideGameAgentClass_G("ConditionVolumeAgent_G", ConditionVolumeAgent_G::NewObject, ConditionVolumeAgent_G::InitClass, &ConditionVolumeAgent_G::categories);
  ProvideGameAgentClass_G("FlyUpVolumeAgent_G", FlyUpVolumeAgent_G::NewObject, FlyUpVolumeAgent_G::InitClass, &FlyUpVolumeAgent_G::categories);
  ProvideGameAgentClass_G("NodeVolumeAgent_G", NodeVolumeAgent_G::NewObject, NodeVolumeAgent_G::InitClass, &NodeVolumeAgent_G::categories);
  ProvideGameAgentClass_G("LightVolumeAgent_G", LightVolumeAgent_G::NewObject, LightVolumeAgent_G::InitClass, &LightVolumeAgent_G::categories);
  ProvideGameAgentClass_G("SASVolumeAgent_G", SASVolumeAgent_G::NewObject, SASVolumeAgent_G::InitClass, &SASVolumeAgent_G::categories);
  ProvideGameAgentClass_G("RaftMoveJumpAgent_G", RaftMoveJumpAgent_G::NewObject, RaftMoveJumpAgent_G::InitClass, &RaftMoveJumpAgent_G::categories);
  ProvideGameAgentClass_G("RaftImmobileAgent_G", RaftImmobileAgent_G::NewObject, RaftImmobileAgent_G::InitClass, &RaftImmobileAgent_G::categories);
  ProvideGameAgentClass_G("RaftTourbillonAgent_G", RaftTourbillonAgent_G::NewObject, RaftTourbillonAgent_G::InitClass, &RaftTourbillonAgent_G::categories);
  ProvideGameAgentClass_G("RaftHideAgent_G", RaftHideAgent_G::NewObject, RaftHideAgent_G::InitClass, &RaftHideAgent_G::categories);
  ProvideGameAgentClass_G("PlatformCameraAgent_G", PlatformCameraAgent_G::NewObject, PlatformCameraAgent_G::InitClass, &PlatformCameraAgent_G::categories);
  ProvideGameAgentClass_G("BehindCameraAgent_G", BehindCameraAgent_G::NewObject, BehindCameraAgent_G::InitClass, &BehindCameraAgent_G::categories);
  ProvideGameAgentClass_G("WakeUpDynVolAgent_G", WakeUpDynVolAgent_G::NewObject, WakeUpDynVolAgent_G::InitClass, &WakeUpDynVolAgent_G::categories);
  ProvideGameAgentClass_G("CameraFxVolumeAgent_G", CameraFxVolumeAgent_G::NewObject, CameraFxVolumeAgent_G::InitClass, &CameraFxVolumeAgent_G::categories);
  ProvideGameAgentClass_G("FallVolumeAgent_G", FallVolumeAgent_G::NewObject, FallVolumeAgent_G::InitClass, &FallVolumeAgent_G::categories);
  ProvideGameAgentClass_G("DetectVolumeAgent_G", DetectVolumeAgent_G::NewObject, DetectVolumeAgent_G::InitClass, &DetectVolumeAgent_G::categories);
  ProvideGameAgentClass_G("HumanSeenVolumeAgent_G", HumanSeenVolumeAgent_G::NewObject, HumanSeenVolumeAgent_G::InitClass, &HumanSeenVolumeAgent_G::categories);
  ProvideGameAgentClass_G("IT_TIMED_PLATFORM_G", IT_TIMED_PLATFORM_G::NewObject, IT_TIMED_PLATFORM_G::InitClass, &IT_TIMED_PLATFORM_G::categories);
  ProvideGameAgentClass_G("PLTF02_GROUP", PLTF02_GROUP::NewObject, PLTF02_GROUP::InitClass, &PLTF02_GROUP::categories);
  ProvideGameAgentClass_G("IT_Break", IT_Break::NewObject, IT_Break::InitClass, &IT_Break::categories);
  ProvideGameAgentClass_G("IT_Carrying", IT_Carrying::NewObject, IT_Carrying::InitClass, &IT_Carrying::categories);
  ProvideGameAgentClass_G("IT_Switch", IT_Switch::NewObject, IT_Switch::InitClass, &IT_Switch::categories);
  ProvideGameAgentClass_G("IT_Bumper", IT_Bumper::NewObject, IT_Bumper::InitClass, &IT_Bumper::categories);
  // The ball's mover, IT_BallWalkMove_G, has its own entry among the plain classes above.
  ProvideGameAgentClass_G("IT_BallWalk_G", IT_BallWalk_G::NewObject, IT_BallWalk_G::InitClass, &IT_BallWalk_G::categories);
}
