#pragma once
// One step of the story: the levels it covers, its missions by story kind,
// and the missions that open and end it.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"

class MissionDef_G;

// Story kinds of the missions of a step ("ADDLogicMission" words).
enum LOGICMISSIONTYPE : int32_t {
  LOGIC_OTHER = 0,
  LOGIC_TUTORIAL = 1,
  LOGIC_PREHEIST = 2,
  LOGIC_HEIST = 3,
  LOGIC_CHASE = 4,
  LOGIC_SLIDE = 5,
  LOGIC_COOKING = 6,
  LOGIC_WII = 7,
  LOGIC_DREAM = 8,
};

struct LogicMission {
  LOGICMISSIONTYPE kind = LOGIC_OTHER;
  MissionDef_G* mission = nullptr;
  int32_t value = 0;
};

class LogicLevel_G : public BaseObject_K {
 public:
  static BaseObject_K* NewObject();
  ~LogicLevel_G() override;
  bool MarkHandles() override;

  // Index of the level among the step's levels, or -1.
  long GetLevelData(const BaseObject_KHdl& level) const;
  void GetLogicMissions(LOGICMISSIONTYPE kind, DynArray_K<LogicMission*, 4, 1, 1, 4>& out);
  long GetNbMissions() const { return missions.GetSize(); }
  bool IsOpened() const;

  Name_K nameId;
  int32_t number = 0;
  MissionDef_G* endMission = nullptr;
  MissionDef_G* openingMission = nullptr;
  DynArray_K<BaseObject_KHdl, 4> levels;
  DynArray_K<LogicMission, 4> missions;
};
