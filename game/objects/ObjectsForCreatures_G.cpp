#include "game/objects/ObjectsForCreatures_G.h"

#include "engine/agents/ObjectThrow_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/objects/IT_Break.h"
#include "game/objects/IT_Carrying.h"
#include "game/objects/IT_Switch.h"
#include "game/core/MissionEnum_G.h"
#include "game/objects/LightVolumeAgent_G.h"
#include "game/objects/Ropes_G.h"
#include "game/objects/DetectVolumeAgent_G.h"
#include "game/objects/WanderingPath_G.h"
#include "game/objects/MissionVolumeAgent_G.h"

namespace {
const ObjectsForCreatures_G kObjects;

Ropes_G* Ropes() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  return sm ? dynamic_cast<Ropes_G*>(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kRopes))) : nullptr;
}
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

CreatureRope_G* ObjectsForCreatures_G::GetNearestRopeFromPos(const Vec3f& pos, Vec3f* dir, float distance,
                                                             ROPE_TYPE type, Vec3f* found, bool nearest) const {
  Ropes_G* ropes = Ropes();
  return ropes ? ropes->GetNearestRopeFromPos(pos, dir, distance, type, found, nearest) : nullptr;
}

CreatureRope_G* ObjectsForCreatures_G::GetNearestRopeFromArrayPos(long count, Vec3f* points, Vec3f* dir,
                                                                  float distance, ROPE_TYPE type, Vec3f* found,
                                                                  bool nearest) const {
  Ropes_G* ropes = Ropes();
  return ropes ? ropes->GetNearestRopeFromArrayPos(count, points, dir, distance, type, found, nearest) : nullptr;
}

Node_KHdl ObjectsForCreatures_G::GetSlideMissionTrack() const {
  const MissionVolumeAgent_G* volume = MissionVolumeAgent_G::GetVolumeType(MISSION_GLISSADE, 0);
  return volume ? volume->splineNode : Node_KHdl();
}

void ObjectsForCreatures_G::Install() { CreatureObjectServices_G::Install(&kObjects); }

void ObjectsForCreatures_G::Uninstall() { CreatureObjectServices_G::Install(nullptr); }

const WanderingSplines_G* ObjectsForCreatures_G::GetWanderingSplines() const {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  auto* paths =
      sm ? dynamic_cast<WanderingPath_G*>(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kWanderingPaths))) : nullptr;
  return paths ? &paths->GetSplines() : nullptr;
}

namespace {
DetectVolumeAgent_G* SpawnVolume(const Node_K& spawn) {
  const Node_K* son = spawn.GetHeadSon();
  return son ? dynamic_cast<DetectVolumeAgent_G*>(son->GetAgent().GetPtr()) : nullptr;
}
}  // namespace

int ObjectsForCreatures_G::GetSpawnVolume(const Node_K& spawn) const {
  const DetectVolumeAgent_G* volume = SpawnVolume(spawn);
  return volume ? (volume->occupied ? 1 : 0) : -1;
}

bool ObjectsForCreatures_G::SpawnVolumeHoldsObject(const Node_K& spawn) const {
  DetectVolumeAgent_G* volume = SpawnVolume(spawn);
  BaseObject_KHdl held;
  if (!volume || !volume->GetLastCarryingObject(held)) return false;
  const auto* agent = dynamic_cast<Agent_K*>(ResolveHandle_K(held));
  const Node_K* node = agent ? agent->GetNode().GetPtr() : nullptr;
  return node && !(node->GetFlag() & Node_K::NF_HIDDEN);
}
