#include "game/objects/ObjectsForCreatures_G.h"

#include "engine/agents/ObjectThrow_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/objects/IT_Break.h"
#include "game/objects/IT_Bumper.h"
#include "game/objects/IT_Carrying.h"
#include "game/objects/IT_Switch.h"
#include "game/core/MissionDef_G.h"
#include "game/core/MissionEnum_G.h"
#include "game/objects/LightVolumeAgent_G.h"
#include "game/objects/Ropes_G.h"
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

bool ObjectsForCreatures_G::IsHarmlessBumper(const Node_KHdl& node) const {
  const Node_K* n = node.GetPtr();
  const auto* bumper = n ? dynamic_cast<const IT_Bumper*>(n->GetAgent().GetPtr()) : nullptr;
  return bumper && (bumper->kind == IT_Bumper::IMMEDIAT || bumper->kind == IT_Bumper::IMMEDIAT_NOLINK);
}

void ObjectsForCreatures_G::StartVolumeMissions(const Name_K& name) const {
  for (long i = 0; i < MissionVolumeAgent_G::GetAgentCount(); ++i) {
    MissionVolumeAgent_G* volume = MissionVolumeAgent_G::GetIndAgent(static_cast<unsigned long>(i));
    const Node_K* node = volume ? volume->GetNode().GetPtr() : nullptr;
    if (!node || !(node->GetName() == name) || !volume->mission || volume->mission->IsRunning(false)) continue;
    volume->mission->SetOpened(true);
    volume->mission->SetWon(false, false);
    volume->StartMission(false, nullptr);
  }
}

Node_KHdl ObjectsForCreatures_G::GetSlideMissionTrack() const {
  const MissionVolumeAgent_G* volume = MissionVolumeAgent_G::GetVolumeType(MISSION_GLISSADE, 0);
  return volume ? volume->splineNode : Node_KHdl();
}

void ObjectsForCreatures_G::Install() { CreatureObjectServices_G::Install(&kObjects); }

void ObjectsForCreatures_G::Uninstall() { CreatureObjectServices_G::Install(nullptr); }
