#pragma once
// The mission manager: creates, starts, updates and ends a level's missions.
// For now only the queries and notifications the creatures call, with no
// mission listed: nothing is active and no one is told.
#include "engine/core/Manipulator_K.h"
#include "game/missions/MissionEnum_G.h"

class Creatures_G;
class CreaturesMove_G;
class MissionTemplate_G;
class ObjectThrow_K;

class MissionManager_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float dt) override;

  // Whether a mission of the kind is listed and started; the first such
  // mission goes to `mission` when given (null when none).
  bool IsMissionActive(MISSION_TYPE kind, MissionTemplate_G** mission) const;
  // Whether a listed mission cancels the creature's return to the checkpoint.
  bool CancelCheckPoint(Creatures_G* creature) const;
  // Tell every listed mission.
  void CarryingEaten(ObjectThrow_K* carried, CreaturesMove_G* mover);
  void PlayerDied(Creatures_G* creature);
  void PlayerToCheckPoint(Creatures_G* creature);
  void StaticActionEnded(Creatures_G* creature);
};
