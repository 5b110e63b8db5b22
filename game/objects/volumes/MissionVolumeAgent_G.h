#pragma once
// A mission start volume. For now its least form: every volume is listed in
// creation order with the mission it starts, and starting its mission pushes
// the mission manager's start line. A volume placed in a level takes its
// mission from its node's name ("MISSION_COLLECT1": the current level's
// first collect mission) when it registers with its game; whoever places
// one by hand may give it its mission instead.
#include <cstdint>

#include "game/core/MissionEnum_G.h"
#include "game/objects/volumes/VolumeDelayedStart_G.h"

class MissionDef_G;
class Player_G;

class MissionVolumeAgent_G : public VolumeDelayedStart_G {
  ABC_AGENT_CLASS(VolumeDelayedStart_G)
 public:
  // Forgets every listed one (the game layer closing).
  static void FlushInstances();
  static BaseObject_K* NewObject();
  static void InitClass();
  MissionVolumeAgent_G();
  ~MissionVolumeAgent_G() override;

  // Every mission volume, in creation order.
  static long GetAgentCount();
  static MissionVolumeAgent_G* GetIndAgent(unsigned long index);
  // The volume whose mission has that kind (a mission kind number) and
  // number, or null.
  static MissionVolumeAgent_G* GetVolumeType(int32_t kind, long number);
  static MissionVolumeAgent_G* GetVolumeForMissionDef(const MissionDef_G* mission);
  // The number that names a volume in the console lines of this run (its
  // handle word), and the live volume of such a number (null otherwise).
  unsigned long GetVolumeId() const;
  static MissionVolumeAgent_G* GetVolumeFromId(unsigned long id);
  // Lets every mission volume react to the player's use of a jump point.
  static void CheckPlayerPointJump(Player_G* player);
  static void InitAllVolumes();
  // Reads the volume's mission from its node's name; an undefined mission is
  // reported and leaves none.
  void InitVolume();
  void RegisterWithGame(Game_KHdl& game) override;
  static void CheckAnims() {}

  // Pushes the start of the volume's mission.
  virtual void StartMission(bool restart, Player_G* player);
  // An agent enters the volume: the player starts its mission.
  void EnteringNOPIF(const Agent_KHdl& agent);
  // Starts the mission when it starts by itself and is open and not won.
  void CheckAutostartMission();

  MissionDef_G* mission = nullptr;
  uint8_t autoStart = 0;
  // The track of a slide mission's volume: the slide states keep to its way.
  Node_KHdl splineNode;
  // Of the node's name; MISSION_NONE when it names no mission.
  MISSION_TYPE kind = MISSION_NONE;
  int32_t number = 0;
};
