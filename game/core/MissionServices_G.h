#pragma once
// What the mission manager above the core tells the core's mission records:
// where the running missions were launched from, the per-kind flags of its
// kind table, and which missions are listed. The missions install their
// answers at start-up; until then nothing is running and no kind has a flag.
#include "game/core/MissionEnum_G.h"

class MissionDef_G;

// Where the current missions were launched from.
enum LAUNCHER : long { LAUNCHER_STORY = 0, LAUNCHER_EXTRAS = 1, LAUNCHER_CHAMPIONSHIP = 2, LAUNCHER_TUTORIAL = 3 };

class MissionServices_G {
 public:
  virtual ~MissionServices_G() = default;
  virtual long GetLauncher() const { return LAUNCHER_STORY; }
  // Missions of the kind keep their opened flag when progress is reset.
  virtual bool KeepsOpenedOnReset(MISSION_TYPE) const { return false; }
  // Missions of the kind count for the condition "all missions won".
  virtual bool CountsForAllWon(MISSION_TYPE) const { return false; }
  // Missions of the kind keep their high scores in the save.
  virtual bool KeepsHighScores(MISSION_TYPE) const { return false; }
  // A mission of the kind is listed and started.
  virtual bool IsMissionActive(MISSION_TYPE) const { return false; }
  // The listed mission of the record has succeeded (and is not cleaned yet).
  virtual bool HasListedSuccess(const MissionDef_G*) const { return false; }

  static MissionServices_G& Get();
  // Null puts the default answers back.
  static void Install(MissionServices_G* services);
};
