#pragma once
// The progress of one level: its missions with their states and results, its
// opened flag, two bit sets and a byte array of progress marks, and the
// positions of agents that must come back where they were left.
#include <cstdint>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/BaseObject_K.h"
#include "engine/core/BitArray_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"
#include "engine/scene/Node_K.h"
#include "game/core/MissionDef_G.h"



// A stored agent position: the agent's node name, world position and rotation.
struct PosAgent {
  uint32_t agentId = 0;
  float pos[3] = {0, 0, 0};
  float rot[4] = {0, 0, 0, 1};
};

class LevelAdvancement_G : public BaseObject_K {
 public:
  static constexpr long kNbMarkBits = 500;
  static constexpr long kNbMarkBytes = 100;
  // Numbers a level can give the missions of one kind.
  static constexpr long kMaxMissionsPerKind = 24;

  static BaseObject_K* NewObject();
  LevelAdvancement_G();
  ~LevelAdvancement_G() override;

  MissionDef_G* AddMission(MISSION_TYPE kind, long number, bool opened);
  MissionDef_G* GetMission(MISSION_TYPE kind, long number);
  // Decodes "MISSION_" + kind name + number from 1; kind 38 and 0 when none.
  static void GetMissionType(const Name_K& name, MISSION_TYPE& kind, long& number);
  void ResetAdvancement();

  void StorePosAgent(const Agent_KHdl& agent);
  bool RestorePosForAgent(const Agent_KHdl& agent);
  void RemoveAgent(const Agent_KHdl& agent);
  long GetAgentArrayId(const Agent_KHdl& agent) const;

  BitArray_K marksA;
  DynArray_K<uint8_t, 8> marksBytes;
  BitArray_K marksB;
  DynArray_K<PosAgent, 1> storedAgents;
  uint8_t levelOpened = 0;
  // The missions in declaration order. Each record is allocated once and
  // never moves, so the references that story steps, briefings and unlock
  // rules keep stay valid while later missions are declared.
  long GetNbMissions() const { return missions_.GetSize(); }
  MissionDef_G& Mission(long i) { return *missions_[i]; }
  const MissionDef_G& Mission(long i) const { return *missions_[i]; }
  // The number that names a mission record in the console lines of this run
  // (from 1; 0 names none), and the live record of such a number (null for
  // 0, an unknown number or a record freed since).
  static long GetMissionId(const MissionDef_G* mission);
  static MissionDef_G* GetMissionFromId(long id);
  // Whether the record is one of this level's.
  bool Holds(const MissionDef_G* mission) const;

 private:
  DynArray_K<MissionDef_G*, 1> missions_;

 public:

 private:
  long FindAgent(uint32_t id) const;
};
