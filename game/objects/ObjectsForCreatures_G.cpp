#include "game/objects/ObjectsForCreatures_G.h"

#include "engine/agents/ObjectThrow_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/objects/IT_BallWalk_G.h"
#include "game/objects/IT_Break.h"
#include "game/objects/IT_Carrying.h"
#include "game/objects/IT_Switch.h"
#include "game/core/MissionEnum_G.h"
#include "game/objects/LightVolumeAgent_G.h"
#include "game/objects/Ropes_G.h"
#include "game/objects/MissionVolumeAgent_G.h"
#include "game/objects/PointJump_G.h"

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

void ObjectsForCreatures_G::BreakablesCollisionWithPlayer(unsigned long flags, const Vec3f& vector) const {
  IT_Break::CollisionWithPlayer(flags, vector);
}

void ObjectsForCreatures_G::BreakablesTestBreak(unsigned long flags, const Segment_K* segments, long count,
                                                CreaturesMove_G& mover) const {
  for (long i = 0, n = IT_Break::GetAgentCount(); i < n; ++i) {
    IT_Break* object = IT_Break::GetIndAgent(static_cast<unsigned long>(i));
    for (long k = 0; object && k < count; ++k)
      if (object->TestBreak(flags, segments[k], &mover)) break;
  }
}

ObjPointJump_G* ObjectsForCreatures_G::GetNearestPointJumpFromArrayPos(long count, const Vec3f* points,
                                                                       float distance) const {
  if (count <= 0 || !points) return nullptr;
  Vec3f copy[16];
  const long n = count < 16 ? count : 16;
  for (long i = 0; i < n; ++i) copy[i] = points[i];
  return PointJump_G::GetNearestPointJumpFromArrayPos(n, points[0], copy, distance, nullptr);
}

long ObjectsForCreatures_G::GetBallWalkCount() const { return IT_BallWalk_G::GetAgentCount(); }

Agent_K* ObjectsForCreatures_G::GetBallWalk(long i) const {
  return i >= 0 ? IT_BallWalk_G::GetIndAgent(static_cast<unsigned long>(i)) : nullptr;
}

void ObjectsForCreatures_G::Install() { CreatureObjectServices_G::Install(&kObjects); }

void ObjectsForCreatures_G::Uninstall() { CreatureObjectServices_G::Install(nullptr); }
