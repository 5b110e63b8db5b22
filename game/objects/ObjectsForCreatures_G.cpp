#include "game/objects/ObjectsForCreatures_G.h"

#include "engine/agents/ObjectThrow_K.h"
#include "game/objects/IT_Break.h"
#include "game/objects/IT_Carrying.h"
#include "game/objects/IT_Switch.h"
#include "game/core/MissionEnum_G.h"
#include "game/objects/LightVolumeAgent_G.h"
#include "game/objects/MissionVolumeAgent_G.h"

namespace {
const ObjectsForCreatures_G kObjects;
}  // namespace

void ObjectsForCreatures_G::StopCarryObject(ObjectThrow_K& carried, bool strongThrow, bool hide, float force) const {
  if (auto* object = dynamic_cast<IT_Carrying*>(carried.GetAgent().GetPtr())) {
    object->StopCarryObject(strongThrow, hide, force);
  }
}

Agent_K* ObjectsForCreatures_G::GetSmallestLightVolume(SeadZone_K& zone, const Sphere_K& sphere) const {
  LightVolumeAgent_G* found = nullptr;
  return LightVolumeAgent_G::GetSmallestLightVolume(zone, &found, sphere) ? found : nullptr;
}

void ObjectsForCreatures_G::PlayerLanded() const {
  IT_Break::CollisionWithPlayer(8, VEC3F_DOWN);
  IT_Switch::CollisionWithPlayer(1, VEC3F_DOWN);
}

Node_KHdl ObjectsForCreatures_G::GetSlideMissionTrack() const {
  const MissionVolumeAgent_G* volume = MissionVolumeAgent_G::GetVolumeType(MISSION_GLISSADE, 0);
  return volume ? volume->splineNode : Node_KHdl();
}

void ObjectsForCreatures_G::Install() { CreatureObjectServices_G::Install(&kObjects); }

void ObjectsForCreatures_G::Uninstall() { CreatureObjectServices_G::Install(nullptr); }
