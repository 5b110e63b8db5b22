#pragma once
// One declared level of the catalogue: its names, music, material libraries,
// cut-scenes, the auto-completion test's statistics and the handle of its
// progress (missions included).
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Name_K.h"
#include "game/core/MissionDef_G.h"

class LevelAdvancement_G;

// One material library of a level: its key, number, packed-file name and path.
struct MaterialLib {
  static constexpr long kNameMax = 8;
  static constexpr long kPathMax = 64;
  // Path and name together, so that "RemoveMaterialLib " and both fit the
  // console's 79-character queued line.
  static constexpr long kLineRoom = 79 - 18;
  uint32_t nameId = 0;
  int32_t number = -1;
  char libName[kNameMax + 1] = {};
  char path[kPathMax + 1] = {};
};

// One cut-scene of a level.
struct LevelRTC_G {
  static constexpr long kNameMax = 8;
  // Kinds: in game, with the active player, with the player and the cut-scene camera.
  enum : int32_t { INGAME = 1, INGAMEACTIVPLAYER = 2, INGAMEACTIVPLAYERRTCCAM = 3 };
  int32_t kind = INGAME;
  uint8_t addedToAll = 0;
  char name[kNameMax + 1] = {};
  uint8_t spare = 0;
  uint8_t asyncCheckHandles = 0;
};

class LevelData_G : public BaseObject_K {
 public:
  static constexpr long kWorldMax = 8;
  static constexpr long kNameMax = 31;
  // Music slots: normal, during a heist, during the cooking hub.
  static constexpr long kNbCheckMissions = 24;

  static BaseObject_K* NewObject();
  LevelData_G();
  ~LevelData_G() override;
  bool MarkHandles() override;

  LevelAdvancement_G* GetAdvancement() const;
  MissionDef_G* GetMission(MISSION_TYPE kind, long number);
  MissionDef_G* GetMissionCollect() { return GetMission(MISSION_COLLECT, 0); }
  MissionDef_G* GetMissionColony() { return GetMission(MISSION_COLONY, 0); }
  void ResetAdvancement();
  long GetMusicId(long index) const;
  void SetRTCs(const char* first, const char* second);
  long GetRTCIndex(const Name_K& name) const;
  MaterialLib* GetMaterialLib(const Name_K& key);
  MaterialLib* GetMaterialLibLoaded(const Name_K& key);
  bool IsMaterialLibLoaded(const Name_K& key);
  static bool IsMaterialLibLoaded(const MaterialLib* lib);
  void LoadMaterialLib(const Name_K& key);
  void FreeMaterialLib(const Name_K& key, bool now);
  static void FreeMaterialLib(const MaterialLib* lib, bool now);
  void loadMissionBriefing();
  bool IsMissionBriefingLoaded();
  void FreeMissionBriefing();

  int32_t menuLevel = 0;
  int32_t index = 0;
  DynArray_K<int32_t, 8> musicIds;
  uint8_t buildFlag = 0;
  char worldName[kWorldMax + 1] = {};
  char levelName[kNameMax + 1] = {};
  char firstRtc[kNameMax + 1] = {};
  char videoName[kNameMax + 1] = {};
  char secondRtc[kNameMax + 1] = {};
  DynArray_K<MaterialLib, 1> materialLibs;
  int32_t titleTextId = -1;
  uint8_t briefingPending = 0;
  uint8_t tested = 0;
  uint32_t lowestFreeMemory = 268435455;
  uint32_t lowestLargestBlock = 268435455;
  int32_t highestMatrixUse = 0;
  BaseObject_KHdl advancement;
  DynArray_K<LevelRTC_G, 1> rtcs;
};
