#include "game/missions/MissionManager_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* MissionManager_G::NewObject() { return NewObjectOf<MissionManager_G>(); }

// No mission runs yet.
void MissionManager_G::Update(float) {}

bool MissionManager_G::IsMissionActive(MISSION_TYPE, MissionTemplate_G** mission) const {
  if (mission) *mission = nullptr;
  return false;
}
bool MissionManager_G::CancelCheckPoint(Creatures_G*) const { return false; }
void MissionManager_G::CarryingEaten(ObjectThrow_K*, CreaturesMove_G*) {}
void MissionManager_G::PlayerDied(Creatures_G*) {}
void MissionManager_G::PlayerToCheckPoint(Creatures_G*) {}
void MissionManager_G::StaticActionEnded(Creatures_G*) {}
