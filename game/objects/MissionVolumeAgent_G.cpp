/*
 * Reports no mission volumes: the count is 0 and both lookups return null, so callers of
 * GetVolumeType must test for that. Jump-point use and StartMission have no effect.
 */
#include "game/objects/MissionVolumeAgent_G.h"
#include "engine/core/ClassManager_K.h"

long MissionVolumeAgent_G::GetAgentCount() { return 0; }
MissionVolumeAgent_G* MissionVolumeAgent_G::GetIndAgent(unsigned long) { return nullptr; }
MissionVolumeAgent_G* MissionVolumeAgent_G::GetVolumeType(int32_t, long) { return nullptr; }
void MissionVolumeAgent_G::CheckPlayerPointJump(Player_G*) {}
void MissionVolumeAgent_G::StartMission(bool, Player_G*) {}

ABC_CategoryList MissionVolumeAgent_G::categories;
BaseObject_K* MissionVolumeAgent_G::NewObject() { return NewObjectOf<MissionVolumeAgent_G>(); }
void MissionVolumeAgent_G::InitClass() { VolumeDelayedStart_G::InitClass(); }
