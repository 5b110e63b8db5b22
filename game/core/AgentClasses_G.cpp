/*
 * Ties the table of agent class names and parents to the classes' factories and set-up functions.
 * Start-up walks the table, looks each name up among the given classes, runs its set-up and
 * registers it with the class manager. Shutdown walks the same table and hands back the category
 * holders which that set-up filled. The table is therefore the one place that decides which
 * classes both passes reach.
 */
#include "game/core/AgentClasses_G.h"

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/program/Globals.h"
#include "game/core/GameClassFactories_G.h"

namespace {

// Each row names a class and its direct parent, and the parent's name must match a row here or an
// engine class. Hero_G, for instance, climbs through Player_G, Friends_G, Creatures_G and
// BaseAgent_G to the engine's LodAgent_K. Order is free: IT_DYNOBJ_G stands before its parent
// IT_DYNBASE_G.
const AgentClassRow_G kRows[] = {
    {"BaseAgent_G", "LodAgent_K"},
    {"IT_DYNOBJ_G", "IT_DYNBASE_G"},
    {"IT_DYNBASE_G", "BaseAgent_G"},
    {"IT_BALL", "IT_DYNBASE_G"},
    {"V_RAFT", "IT_DYNBASE_G"},
    {"V_Book", "V_RAFT"},
    {"V_RAFTM", "V_RAFT"},
    {"IT_FISH_G", "MovingAgent_K"},
    {"IT_LinkObj", "IT_DYNBASE_G"},
    {"IT_LinkHamecon", "IT_DYNBASE_G"},
    {"Creatures_G", "BaseAgent_G"},
    {"Friends_G", "Creatures_G"},
    {"Enemies_G", "Friends_G"},
    {"Player_G", "Friends_G"},
    {"P_TIKO", "Player_G"},
    {"P_MAVO_M", "P_TIKO"},
    {"P_YVARK", "P_TIKO"},
    {"P_AIYVAR", "P_YVARK"},
    {"P_AIPRUX", "P_AIYVAR"},
    {"P_AIMAVO", "P_AIYVAR"},
    {"P_FORWAL", "Player_G"},
    {"P_F_CAKE", "P_FORWAL"},
    {"P_SOUP01", "P_FORWAL"},
    {"P_F_TIKO", "P_FORWAL"},
    {"P_PLAT01", "P_FORWAL"},
    {"P_F_WASH", "P_FORWAL"},
    {"P_F_WASH2", "P_F_WASH"},
    {"P_F_CREP", "P_FORWAL"},
    {"P_F_POTA", "P_FORWAL"},
    {"P_T_COL", "P_FORWAL"},
    {"P_T_BUT", "Player_G"},
    {"P_T_BKD", "Player_G"},
    {"P_T_SOUP", "Player_G"},
    {"P_TIKO_C", "Player_G"},
    {"P_TIKO_R", "Player_G"},
    {"P_TIKO_S", "Player_G"},
    {"P_TIKO_T", "Player_G"},
    {"P_T_SWMK", "Player_G"},
    {"P_T_SWKN", "Player_G"},
    {"P_FISH", "Player_G"},
    {"P_T_WCCT", "Player_G"},
    {"Hero_G", "Player_G"},
    {"IT_SOUND", "Agent_K"},
    {"ObjectAgent_G", "BaseAgent_G"},
    {"IT_BREAKBASE_G", "Agent_K"},
    {"IT_COLLECT_G", "ObjectAgent_G"},
    {"CameraAgent_G", "CameraAgent_K"},
    {"RtcScriptAgent_G", "RtcAgent_K"},
    {"LogicAgent_G", "Agent_K"},
    {"MenuLogicAgent_G", "LogicAgent_G"},
    {"GameLogicAgent_G", "LogicAgent_G"},
    {"LevelAgent_G", "Agent_K"},
    {"StreamGameAgent_G", "StreamAgent_K"},
    {"VolumeDelayedStart_G", "VolumeAgent_K"},
    {"FXVolumeAgent_G", "VolumeAgent_K"},
    {"EndMissionVolumeAgent_G", "VolumeDelayedStart_G"},
    {"EvenementVolAgent_G", "VolumeDelayedStart_G"},
    {"SaveVolumeAgent_G", "VolumeDelayedStart_G"},
    {"CheckpointVolAgent_G", "VolumeDelayedStart_G"},
    {"MissionVolumeAgent_G", "VolumeDelayedStart_G"},
    {"ChangeLevelVolumeAgent_G", "VolumeAgent_K"},
    {"ImpactVolumeAgent_G", "VolumeAgent_K"},
    {"ConditionVolumeAgent_G", "VolumeAgent_K"},
    {"FlyUpVolumeAgent_G", "VolumeAgent_K"},
    {"NodeVolumeAgent_G", "VolumeAgent_K"},
    {"LightVolumeAgent_G", "VolumeAgent_K"},
    {"GroupAgent_G", "BaseAgent_G"},
    {"GroupWanderingZone_G", "VolumeAgent_K"},
    {"FleeCollisionVolumeAgent_G", "VolumeAgent_K"},
    {"SASVolumeAgent_G", "VolumeAgent_K"},
    {"RaftMoveJumpAgent_G", "VolumeAgent_K"},
    {"RaftImmobileAgent_G", "VolumeAgent_K"},
    {"RaftTourbillonAgent_G", "VolumeAgent_K"},
    {"RaftHideAgent_G", "VolumeAgent_K"},
    {"PlatformCameraAgent_G", "VolumeAgent_K"},
    {"BehindCameraAgent_G", "VolumeAgent_K"},
    {"GroupTriggerZone_G", "VolumeAgent_K"},
    {"HoveringGroupTriggerZone_G", "GroupTriggerZone_G"},
    {"SwarmGroupTriggerZone_G", "GroupTriggerZone_G"},
    {"SwarmMeanGroupTriggerZone_G", "SwarmGroupTriggerZone_G"},
    {"SwarmClamsGroupTriggerZone_G", "SwarmGroupTriggerZone_G"},
    {"AntSwarmGroupTriggerZone_G", "SwarmGroupTriggerZone_G"},
    {"PigeonGroupTriggerZone_G", "SwarmGroupTriggerZone_G"},
    {"WakeUpDynVolAgent_G", "VolumeAgent_K"},
    {"CameraFxVolumeAgent_G", "VolumeAgent_K"},
    {"FallVolumeAgent_G", "VolumeAgent_K"},
    {"DetectVolumeAgent_G", "VolumeAgent_K"},
    {"HumanSeenVolumeAgent_G", "DetectVolumeAgent_G"},
    {"GuardAgent_G", "AnimatedAgent_K"},
    {"LightVolAnimatedAgent_K", "AnimatedAgent_K"},
    {"GangAgent_G", "LightVolAnimatedAgent_K"},
    {"RepulseAnimatedAgent_G", "LightVolAnimatedAgent_K"},
    {"IT_TIMED_PLATFORM_G", "AnimatedAgent_K"},
    {"PLTF02_GROUP", "AnimatedAgent_K"},
    {"IT_Stone_G", "IT_DYNBASE_G"},
    {"IT_Break", "Agent_K"},
    {"IT_Carrying", "Throwable_K"},
    {"IT_Switch", "AnimatedAgent_K"},
    {"IT_Bumper", "LightVolAnimatedAgent_K"},
    {"IT_BallWalk_G", "MovingAgent_K"},
    {"DravenuAgent", "MovingAgent_K"},
};

}  // namespace

// The count is worked out from the array's size, so it follows when rows are added. The rows are
// static: the caller must not free them, and they stay valid for the whole run.
const AgentClassRow_G* GetGameAgentClassRows(long& count) {
  count = static_cast<long>(sizeof kRows / sizeof kRows[0]);
  return kRows;
}

void InitGameScriptClasses() {
  for (const AgentClassRow_G& row : kRows) {
    const GameAgentClass_G* given = FindGameAgentClass_G(Name_K(row.name));
    // A name without a given class is reported but not skipped: it is still registered below, with
    // a null factory, so its place in the parent chain is kept for the rows that descend from it.
    if (!given) ConsoleSink_K::PrintErrorString(0, "InitGameScriptClasses: agent class %s was not given", row.name);
    // The set-up runs before the registration, so the class's behaviours are declared by the time
    // the class manager knows it. A set-up function usually calls its parent's as well, so a
    // parent's set-up can run many times in this loop, not just for its own row.
    if (given && given->initClass) given->initClass();
    if (gData.ClassMgr) gData.ClassMgr->RegisterClass(row.name, row.parent, given ? given->factory : nullptr);
  }
}

// Call it while the script manager still exists, since the holders go back to its reserve. Rows
// without a given class or without a category list have nothing to return and are passed over.
void ShutGameScriptClasses() {
  for (const AgentClassRow_G& row : kRows) {
    const GameAgentClass_G* given = FindGameAgentClass_G(Name_K(row.name));
    if (!given || !given->categories) continue;
    if (gData.ScriptMgr) gData.ScriptMgr->ReleaseCategoryHolders(given->categories->head);
    // Clearing the head keeps the list from pointing at holders already given back, so a second
    // call finds it empty and a later set-up starts afresh.
    given->categories->head = nullptr;
  }
}
