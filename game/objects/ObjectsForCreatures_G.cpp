/*
 * Answers what creature code asks about interactive objects: it casts the agents, nodes and
 * handles it receives to the concrete object classes and forwards the call. One constant instance
 * serves all callers; Install registers it and Uninstall clears the registration. Breakables,
 * balls and mission volumes are walked by index through their classes' static lists, while ropes
 * and wandering paths are looked up in the script manager on each call. A failed cast or missing
 * node gives a neutral answer such as null, false or 0.
 */
#include "game/objects/ObjectsForCreatures_G.h"

#include "engine/agents/ObjectThrow_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/objects/agents/IT_BallWalk_G.h"
#include "game/objects/agents/IT_Break.h"
#include "game/objects/agents/IT_COLLECT_G.h"
#include "game/objects/services/IT_Condition.h"
#include "game/objects/agents/IT_Bumper.h"
#include "game/objects/volumes/FlyUpVolumeAgent_G.h"
#include "game/objects/agents/IT_Carrying.h"
#include "game/objects/agents/IT_Switch.h"
#include "game/core/MissionDef_G.h"
#include "game/core/MissionEnum_G.h"
#include "game/objects/volumes/LightVolumeAgent_G.h"
#include "game/objects/services/Ropes_G.h"
#include "game/characters/Player_G.h"
#include "game/objects/agents/IT_BallWalkMove_G.h"
#include "game/objects/agents/IT_BallWalk_G.h"
#include "game/objects/agents/IT_Bumper.h"
#include "game/objects/services/ObjPointJump_G.h"
#include "game/objects/services/PointJump_G.h"
#include "game/objects/volumes/DetectVolumeAgent_G.h"
#include "game/objects/services/WanderingPath_G.h"
#include "game/objects/volumes/MissionVolumeAgent_G.h"
#include "game/objects/services/PointJump_G.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/scene/CollisionVol_K.h"
#include "game/objects/services/IT_Condition.h"

namespace {
// Install hands out this object's address, so it must outlive the registration; at namespace scope
// it lasts until the program ends.
const ObjectsForCreatures_G kObjects;

// Goes from the mover to the agent it moves. Null when that agent is not an IT_Carrying, so
// callers must test the result.
IT_Carrying* CarriedObject(ObjectThrow_K& carried) { return dynamic_cast<IT_Carrying*>(carried.GetAgent().GetPtr()); }

// Looked up afresh on each call, so no pointer to the service is kept here. Null without a script
// manager of the game's class or without a rope singleton.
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

// The pointer filled by the search counts only when the search returns true; otherwise the caller
// gets null.
Agent_K* ObjectsForCreatures_G::GetSmallestLightVolume(SeadZone_K& zone, const Sphere_K& sphere) const {
  LightVolumeAgent_G* found = nullptr;
  return LightVolumeAgent_G::GetSmallestLightVolume(zone, &found, sphere) ? found : nullptr;
}

// Breakables and switches use different flag values for the same landing (8 and 1), so the two
// numbers are not interchangeable.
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

// False also covers a missing node and a node whose agent is no bumper, so it does not prove that
// a harmful bumper is there.
bool ObjectsForCreatures_G::IsHarmlessBumper(const Node_KHdl& node) const {
  const Node_K* n = node.GetPtr();
  const auto* bumper = n ? dynamic_cast<const IT_Bumper*>(n->GetAgent().GetPtr()) : nullptr;
  return bumper && (bumper->kind == IT_Bumper::IMMEDIAT || bumper->kind == IT_Bumper::IMMEDIAT_NOLINK);
}

// Starts every idle mission whose volume node bears the name, not just the first match. Missions
// already running are left as they are.
void ObjectsForCreatures_G::StartVolumeMissions(const Name_K& name) const {
  for (long i = 0; i < MissionVolumeAgent_G::GetAgentCount(); ++i) {
    MissionVolumeAgent_G* volume = MissionVolumeAgent_G::GetIndAgent(static_cast<unsigned long>(i));
    const Node_K* node = volume ? volume->GetNode().GetPtr() : nullptr;
    // A null volume leaves the node null, so the first test also guards the uses of the volume
    // after it.
    if (!node || !(node->GetName() == name) || !volume->mission || volume->mission->IsRunning(false)) continue;
    // The mission is marked open and not won before StartMission is called, so one that was won
    // earlier starts again from a clean state.
    volume->mission->SetOpened(true);
    volume->mission->SetWon(false, false);
    volume->StartMission(false, nullptr);
  }
}

// Takes the volume at index 0 of the slide type; without one the caller receives a default handle.
Node_KHdl ObjectsForCreatures_G::GetSlideMissionTrack() const {
  const MissionVolumeAgent_G* volume = MissionVolumeAgent_G::GetVolumeType(MISSION_GLISSADE, 0);
  return volume ? volume->splineNode : Node_KHdl();
}

// Zero has no kind bit set, so a mover without a carriable matches no kind a caller tests for.
unsigned long ObjectsForCreatures_G::GetCarriedKindFlags(ObjectThrow_K& carried) const {
  IT_Carrying* o = CarriedObject(carried);
  return o ? o->objectFlags : 0;
}

long ObjectsForCreatures_G::GrabCarryObject(const Vec3f& reach, CreaturesMove_G& mover) const {
  return IT_Carrying::CollisionWithPlayer(reach, &mover);
}

// This overload expects the carriable itself; the one taking an ObjectThrow_K expects its mover
// and finds the carriable through the mover's agent.
void ObjectsForCreatures_G::CarryObject(BaseObject_K& object, CreaturesMove_G& mover) const {
  if (auto* o = dynamic_cast<IT_Carrying*>(&object)) o->CarryObject(&mover);
}

bool ObjectsForCreatures_G::IsObjectCarried(BaseObject_K& object) const {
  auto* o = dynamic_cast<IT_Carrying*>(&object);
  return o && o->IsCarried();
}

unsigned long ObjectsForCreatures_G::GetObjectKindFlags(BaseObject_K& object) const {
  auto* o = dynamic_cast<IT_Carrying*>(&object);
  return o ? o->objectFlags : 0;
}

// The baton value is read only when the BATON bit is set; other carriables report a length of 0.
float ObjectsForCreatures_G::GetCarriedStickLength(ObjectThrow_K& carried) const {
  IT_Carrying* o = CarriedObject(carried);
  return o && (o->objectFlags & IT_Carrying::BATON) ? o->batonValue : 0.0f;
}

// The fallback is 1, the neutral value for a coefficient, where the neighbouring queries fall back
// to 0.
float ObjectsForCreatures_G::GetCarriedFlyGravity(ObjectThrow_K& carried) const {
  IT_Carrying* o = CarriedObject(carried);
  return o ? o->flyCoefGravity : 1.0f;
}

float ObjectsForCreatures_G::GetCarriedRadius(ObjectThrow_K& carried) const {
  IT_Carrying* o = CarriedObject(carried);
  return o ? o->actionSphere.radius : 0.0f;
}

float ObjectsForCreatures_G::GetFlyUpForce(const Vec3f& pos) const { return FlyUpVolumeAgent_G::GetForceVolumes(pos); }

// Tests the segment on every breakable without stopping at a hit, so one blow can break several;
// BreakAlong stops at the first.
void ObjectsForCreatures_G::StickHitBreakables(const Segment_K& segment, CreaturesMove_G& mover) const {
  constexpr unsigned long kStick = 0x20;
  for (long i = 0; i < IT_Break::GetAgentCount(); ++i)
    if (IT_Break* b = IT_Break::GetIndAgent(static_cast<unsigned long>(i))) b->TestBreak(kStick, segment, &mover);
}

ObjPointJump_G* ObjectsForCreatures_G::GetNearestPointJumpFromArrayPos(long count, const Vec3f& pos, Vec3f* points,
                                                                      float distance, Vec3f* nodePos) const {
  return PointJump_G::GetNearestPointJumpFromArrayPos(count, pos, points, distance, nodePos);
}

bool ObjectsForCreatures_G::GetPointJumpPos(ObjPointJump_G& point, Vec3f& pos) const { return point.GetPos(&pos); }

// An agent that is not a Player_G reaches the jump point as null; the call is made all the same.
void ObjectsForCreatures_G::PointJumpPlayerJustLanded(ObjPointJump_G& point, Agent_K& player) const {
  point.PlayerJustLanded(dynamic_cast<Player_G*>(&player));
}

void ObjectsForCreatures_G::PointJumpPlayerJustJump(ObjPointJump_G& point, Agent_K& player) const {
  point.PlayerJustJump(dynamic_cast<Player_G*>(&player));
}

void ObjectsForCreatures_G::HidePointJumpHelpers(ObjPointJump_G& point, bool hide) const {
  point.helpersHidden = hide ? 1 : 0;
}

void ObjectsForCreatures_G::CheckPlayerPointJump(Agent_K& player) const {
  MissionVolumeAgent_G::CheckPlayerPointJump(dynamic_cast<Player_G*>(&player));
}

// Null when the node is missing or its agent is not an IT_Bumper.
CreatureBumper_G* ObjectsForCreatures_G::GetBumperOfNode(const Node_KHdl& node) const {
  Node_K* n = node.GetPtr();
  return n ? dynamic_cast<IT_Bumper*>(n->GetAgent().GetPtr()) : nullptr;
}

// Returns the first ball in list order that accepts the landing, not the nearest. The handle is
// that of the ball's mover, which GetBall turns into the ball interface.
BaseObject_KHdl ObjectsForCreatures_G::FindLandingBall(const Vec3f& pos, const Node_KHdl& node) const {
  for (long i = 0; i < IT_BallWalk_G::GetAgentCount(); ++i) {
    IT_BallWalk_G* ball = IT_BallWalk_G::GetIndAgent(static_cast<unsigned long>(i));
    if (ball && ball->CanLand(pos, node)) return ball->GetObjectMove();
  }
  return BaseObject_KHdl();
}

CreatureBall_G* ObjectsForCreatures_G::GetBall(const BaseObject_KHdl& mover) const {
  return dynamic_cast<IT_BallWalkMove_G*>(ResolveHandle_K(mover));
}

void ObjectsForCreatures_G::BreakablesCollisionWithPlayer(unsigned long flags, const Vec3f& vector) const {
  IT_Break::CollisionWithPlayer(flags, vector);
}

// Each breakable meets the segments in order until one breaks it, then the next breakable starts
// again at segment 0. With three segments, a hit on segment 1 means segment 2 is not tried on that
// object, though it still is on others.
void ObjectsForCreatures_G::BreakablesTestBreak(unsigned long flags, const Segment_K* segments, long count,
                                                CreaturesMove_G& mover) const {
  for (long i = 0, n = IT_Break::GetAgentCount(); i < n; ++i) {
    IT_Break* object = IT_Break::GetIndAgent(static_cast<unsigned long>(i));
    for (long k = 0; object && k < count; ++k)
      if (object->TestBreak(flags, segments[k], &mover)) break;
  }
}

long ObjectsForCreatures_G::GetBallWalkCount() const { return IT_BallWalk_G::GetAgentCount(); }

Agent_K* ObjectsForCreatures_G::GetBallWalk(long i) const {
  // A negative index is refused before the cast, which would turn -1 into a huge unsigned index.
  return i >= 0 ? IT_BallWalk_G::GetIndAgent(static_cast<unsigned long>(i)) : nullptr;
}

void ObjectsForCreatures_G::StopCollectablesFlyingTo(Agent_K& player) const {
  if (auto* p = dynamic_cast<Player_G*>(&player)) IT_COLLECT_G::ResetAllGotoPlayer(p);
}

// The event is a local object, so its address is valid only until this call returns.
void ObjectsForCreatures_G::TellConditionsPlayerDied() const {
  ConditionSet died;
  died.kind = IT_Condition::kPlayerDied;
  IT_Condition::CheckOneCondition(&died);
}

void ObjectsForCreatures_G::Install() { CreatureObjectServices_G::Install(&kObjects); }

void ObjectsForCreatures_G::Uninstall() { CreatureObjectServices_G::Install(nullptr); }

// The splines stay the property of the service: the caller gets their address and must not delete
// them. Null when the service is not there.
const WanderingSplines_G* ObjectsForCreatures_G::GetWanderingSplines() const {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  auto* paths =
      sm ? dynamic_cast<WanderingPath_G*>(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kWanderingPaths))) : nullptr;
  return paths ? &paths->GetSplines() : nullptr;
}

namespace {
// Looks only at the spawn node's first son, so a detect volume placed further down the list of
// sons is not found. The spawn zone queries below all rely on this placement.
DetectVolumeAgent_G* SpawnVolume(const Node_K& spawn) {
  const Node_K* son = spawn.GetHeadSon();
  return son ? dynamic_cast<DetectVolumeAgent_G*>(son->GetAgent().GetPtr()) : nullptr;
}
}  // namespace

// Gives 1 for an occupied volume, 0 for an empty one and -1 for none. Compare the number itself,
// since -1 is also true as a condition.
int ObjectsForCreatures_G::GetSpawnVolume(const Node_K& spawn) const {
  const DetectVolumeAgent_G* volume = SpawnVolume(spawn);
  return volume ? (volume->occupied ? 1 : 0) : -1;
}

// The volume's last carrying object may no longer resolve to an agent with a node, so both are
// checked; a hidden object does not count as held.
bool ObjectsForCreatures_G::SpawnVolumeHoldsObject(const Node_K& spawn) const {
  DetectVolumeAgent_G* volume = SpawnVolume(spawn);
  BaseObject_KHdl held;
  if (!volume || !volume->GetLastCarryingObject(held)) return false;
  const auto* agent = dynamic_cast<Agent_K*>(ResolveHandle_K(held));
  const Node_K* node = agent ? agent->GetNode().GetPtr() : nullptr;
  return node && !(node->GetFlag() & Node_K::NF_HIDDEN);
}

namespace {
constexpr float kThiefRaise = 0.1f, kThiefCast = 10.0f;
constexpr float kWaypointRadius = 0.3f, kFleeSpeed = 0.7f;
// Compared with a squared length: a vector 0.0005 long gives 2.5e-7 and is treated as no
// direction, while one 0.01 long gives 1e-4 and is used.
constexpr float kTinyAway2 = 1e-6f;

// The way back from CarriedObject: from the carriable to its mover.
ObjectThrow_K* MoverOf(IT_Carrying* object) {
  return object ? dynamic_cast<ObjectThrow_K*>(object->GetObjectMove().GetPtr()) : nullptr;
}
}  // namespace

ObjectThrow_K* ObjectsForCreatures_G::GetZoneLastCarried(const Node_K& spawn) const {
  DetectVolumeAgent_G* volume = SpawnVolume(spawn);
  return volume ? MoverOf(volume->GetLastCarried()) : nullptr;
}

// Read `at` only after a true result.
bool ObjectsForCreatures_G::GetZoneLastCarriedPos(const Node_K& spawn, Vec3f& at) const {
  DetectVolumeAgent_G* volume = SpawnVolume(spawn);
  return volume && volume->GetLastCarryingObjectPos(at);
}

bool ObjectsForCreatures_G::IsCarriedObjectTakeable(ObjectThrow_K& carried) const {
  IT_Carrying* o = CarriedObject(carried);
  const Node_K* node = o ? o->GetNode().GetPtr() : nullptr;
  // Hidden covers an object waiting to respawn as well.
  if (!node || (node->GetFlag() & Node_K::NF_HIDDEN)) return false;
  // An object in someone's hands may be taken even when its collision is off; one lying free must
  // be collidable.
  return o->IsCarried() || (node->GetFlag() & Node_K::NF_COLLIDABLE);
}

void ObjectsForCreatures_G::CarryObject(ObjectThrow_K& carried, CreaturesMove_G& mover) const {
  if (IT_Carrying* o = CarriedObject(carried)) o->CarryObject(&mover);
}

// The two branches undo each other: visibility, collision and the object's conditions change
// together, so a step added to one needs its counterpart in the other. While swallowed, the hidden
// flag also makes IsCarriedObjectTakeable refuse the object.
void ObjectsForCreatures_G::SetObjectSwallowed(ObjectThrow_K& carried, bool swallowed) const {
  IT_Carrying* o = CarriedObject(carried);
  Node_K* node = o ? o->GetNode().GetPtr() : nullptr;
  if (!node) return;
  if (swallowed) {
    node->Hide(false);
    // The qualified name calls the SpatialNode_K version directly, without virtual dispatch.
    node->SpatialNode_K::DisableFlag(Node_K::NF_COLLIDABLE);
    IT_Condition::PauseConditionObject(node->GetNodeHdl());
  } else {
    node->SpatialNode_K::EnableFlag(Node_K::NF_COLLIDABLE);
    node->UnHide(false);
    IT_Condition::UnPauseConditionObject(node->GetNodeHdl());
  }
}

// Stops at the first breakable in list order that the segment breaks, which need not be the
// closest along the segment. Later ones are left untested.
bool ObjectsForCreatures_G::BreakAlong(unsigned long action, const Segment_K& segment, CreaturesMove_G& mover) const {
  for (long i = 0, n = IT_Break::GetAgentCount(); i < n; ++i) {
    IT_Break* object = IT_Break::GetIndAgent(static_cast<unsigned long>(i));
    if (object && object->TestBreak(action, segment, &mover)) return true;
  }
  return false;
}

void ObjectsForCreatures_G::BreakBombsNear(const Vec3f& pos, float reach2) const {
  for (long i = 0; i < IT_Break::GetAgentCount(); ++i) {
    IT_Break* object = IT_Break::GetIndAgent(static_cast<unsigned long>(i));
    const Node_K* node = object ? object->GetNode().GetPtr() : nullptr;
    if (!node || !(object->actionFlags & IT_Break::BOMB) || (node->GetFlag() & Node_K::NF_HIDDEN)) continue;
    // Both sides are squared, which saves a root. For a reach of 3 pass 9: a bomb 2 away gives 4
    // and breaks, one exactly 3 away gives 9 and does not.
    if ((node->GetWorldTranslation() - pos).GetNorm2() < reach2) object->Break(false);
  }
}

// False means no volume, with nothing written. On true, `to` is set, but `radius` is written only
// for a waypoint and `speed` only when the volume is occupied and has no waypoint, so the caller
// must give both a value beforehand.
bool ObjectsForCreatures_G::GetThiefEscape(const Node_K& spawn, const Vec3f& from, const Vec3f& away, Vec3f& to,
                                           float& radius, float& speed) const {
  DetectVolumeAgent_G* volume = SpawnVolume(spawn);
  Node_K* zone = volume ? volume->GetNode().GetPtr() : nullptr;
  if (!zone) return false;
  Node_K* box = zone;
  if (Node_K* waypoint = zone->GetHeadSon()) {
    // A waypoint wins over everything else: it is returned before the volume's occupancy is looked
    // at.
    if (!waypoint->GetObject()) {
      to = waypoint->GetWorldTranslation();
      radius = kWaypointRadius;
      return true;
    }
    // A first son holding any other kind of object is ignored, and the volume's own box stays in
    // use.
    if (dynamic_cast<const CollisionVol_K*>(waypoint->GetObject())) box = waypoint;
  }
  // The volume's position is the fallback target, kept when the volume is empty or the cast below
  // finds no box.
  to = zone->GetWorldTranslation();
  if (!volume->occupied) return true;
  const auto* vol = dynamic_cast<const CollisionVol_K*>(box->GetObject());
  Box_K escape{};
  CollisionReport_K hit;
  // The order matters: GetVolumeBox must fill the box before the segment is tested against it. The
  // segment starts slightly above `from` and runs along `away`; its hit on the box becomes the
  // target.
  if (vol && away.GetNorm2() > kTinyAway2 && vol->GetVolumeBox(box, 0, escape) &&
      SegmentVsBox(Segment_K(from + VEC3F_UP * kThiefRaise, away, kThiefCast), escape, hit))
    to = hit.point.Xyz();
  speed = kFleeSpeed;
  return true;
}
