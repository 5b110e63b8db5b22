#pragma once
// A mission start volume. For now only what the creatures call of it, with
// none in the level: the queries find nothing.
#include <cstdint>
#include "game/objects/VolumeDelayedStart_G.h"

class Player_G;

class MissionVolumeAgent_G : public VolumeDelayedStart_G {
  ABC_AGENT_CLASS(VolumeDelayedStart_G)
 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  virtual ~MissionVolumeAgent_G() = default;
  static long GetAgentCount();
  static MissionVolumeAgent_G* GetIndAgent(unsigned long index);
  // The volume whose mission has that kind (a mission kind number) and
  // number, or null.
  static MissionVolumeAgent_G* GetVolumeType(int32_t kind, long number);
  // Lets every mission volume react to the player's use of a jump point.
  static void CheckPlayerPointJump(Player_G* player);
  virtual void StartMission(bool restart, Player_G* player);
};
