#include "engine/agents/LodMove_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/WorldManager_K.h"
#include "engine/scene/World_K.h"

namespace {

// Low flags of a level-of-detail mover: the kind itself, the climb-up
// landing point, and the second and the carried object's spheres in the
// collision step.
constexpr uint64_t kLodFlags = MoverLow(0x30400004);
constexpr uint64_t kThrown = MoverHigh(0x40);
constexpr uint64_t kLineHit = MoverHigh(0x800000);
constexpr uint64_t kVolumes = MoverLow(0x2000);
constexpr uint64_t kShadow = MoverLow(0x4000);
constexpr uint64_t kSurfaceKind = MoverLow(0x10000);
constexpr uint64_t kSavedShadow = MoverLow(0x10);
constexpr uint64_t kSavedSurfaceKind = MoverLow(0x20);

constexpr unsigned long kNodeSolid = 0x2000;
constexpr unsigned long kNodeNotSolid = 0x10000000;

// Surface bits of a line hit: told to the agent, and animating the node.
constexpr uint32_t kSurfaceTold = 0x8;
constexpr uint32_t kSurfaceAnimated = 0x20;

// What the ground placement's ray meets.
constexpr uint64_t kGroundWanted = 0x000007E000000002ull;
constexpr uint64_t kGroundExcluded = 0x0000000200000008ull;
constexpr unsigned long kZoneRequired = Node_K::NF_COLLIDABLE;
constexpr unsigned long kZoneExcluded = Node_K::NF_HIDDEN;

}  // namespace

BaseObject_K* LodMove_K::NewObject() { return NewObjectOf<LodMove_K>(); }

LodMove_K::~LodMove_K() = default;

void LodMove_K::CameraDefaults() {
  cameraFocus = Vec3f(0, 1, 1);
  vehiculeDelta = VEC3F_NULL;
  cameraDistance = VEC3F_NULL;
  cameraDelta = VEC3F_NULL;
  cameraNodeDisable_ = Node_KHdl();
  focusCameraEnable = 1;
  fixCameraEnable = 1;
  downVec_ = Vec3f(0, -1, 0);
}

void LodMove_K::Init() {
  ObjectThrow_K::Init();
  flags_ |= kLodFlags;
  rayAddDown_ = 0.1f;
  spareBoneId = 17;
  clingBoneA = 5;
  clingBoneB = 6;
  CameraDefaults();
}

void LodMove_K::Reset() {
  rayAddDown_ = 0.1f;
  SetCarrying(ObjectThrow_KHdl());
  ObjectThrow_K::Reset();
  flags_ |= kLodFlags;
  CameraDefaults();
}

void LodMove_K::Update(float dt) { ObjectThrow_K::Update(dt); }

bool LodMove_K::MarkHandles() {
  if (!ObjectThrow_K::MarkHandles()) return false;
  if (Node_K* n = node_.GetPtr()) n->MarkHandles();
  return true;
}

void LodMove_K::Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt, long piece) {
  if (flags_ & kThrown) {
    ObjectThrow_K::Update(pos, newPos, aim, dt, piece);
    return;
  }
  // Carried: the carrier places it; it stays where it was before the frame.
  if (carrier_.GetPtr()) {
    ObjectMove_K::SetPos(pos, 0);
    return;
  }
  const unsigned long nodeFlags = IsNodeFlag(~0ul, piece);
  if ((nodeFlags & kNodeSolid) && !(nodeFlags & kNodeNotSolid)) {
    ObjectMove_K::SetPos(newPos, piece);
    return;
  }
  const float yaw = O_Atan2(aim.x - newPos.x, aim.z - newPos.z);
  Vec2f sc;
  O_SinCos(sc, 0.5f * yaw);
  SetPosAndRot(newPos, Quat(0, sc.x, 0, sc.y), piece);
}

void LodMove_K::UpdateCollision(SeadZone_K& zone, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& dir, float dt,
                                long piece) {
  ObjectMove_K::UpdateCollision(zone, pos, newPos, aim, dir, dt, piece);
}

// ------------------------------------------------------------- ground placement

uint64_t LodMove_K::SetAtGroundAndRot(SeadZone_K& zone, const Vec3f& pos, const Quat& rot, float up, float down) {
  volumes_.Empty();
  Node_K* n = NodePtr();
  const bool collidable = n && (n->GetFlag() & Node_K::NF_COLLIDABLE);
  if (n) n->DisableFlag(Node_K::NF_COLLIDABLE);

  World_K* world = static_cast<World_K*>(zone.GetWorld());
  ColLineResult_K hit;
  Vec3f at = pos;
  const Segment_K ray(Vec3f(pos.x, pos.y + up, pos.z), Vec3f(0, -1, 0), down);
  if (world && world->GetCollisionLines(zone, ray, hit, kGroundWanted, kGroundExcluded) && hit.node) {
    if (n) {
      if (auto* datas = dynamic_cast<LodData_K*>(n->GetObjectDatas())) datas->SetLightingData(n, hit.node, 0.0f);
      n->SetHFog(hit.node->GetHFog());
    }
    at = hit.point.Xyz();
  }
  SetPosAndRot(at, rot, 0);
  if (n) n->Update();
  if (flags_ & kVolumes) UpdateCollisionVolume(world, true);
  if (flags_ & kShadow) UpdateCollisionShadow(world, 0.0f);
  if (n && collidable) n->EnableFlag(Node_K::NF_COLLIDABLE);
  return hit.found ? hit.flags : 0;
}

uint64_t LodMove_K::SetAtGroundAndRot(const World_KHdl& worldHdl, const Vec3f& pos, const Quat& rot, float up,
                                      float down) {
  World_K* world = worldHdl.GetPtr();
  if (!world) return 0;
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone(entries, World_K::kQueryZoneSize, kZoneRequired, kZoneExcluded);
  zone.SetWorld(world);
  world->GetCollisionZone(zone, Vec2f(pos.x, pos.z), Vec2f(pos.x, pos.z), kZoneRequired, kZoneExcluded);
  const uint64_t found = SetAtGroundAndRot(zone, pos, rot, up, down);
  ResetPosAndRot(GetPos(0), rot);
  zone.Flush();
  return found;
}

// ------------------------------------------------------------- shadow and hits

void LodMove_K::UpdateShadow(SeadZone_K& zone, float dt, long piece) {
  ObjectThrow_K* carried = carried_.GetPtr();
  if (carried && carried->HasFlag(kSavedShadow | kSavedSurfaceKind)) {
    if (carried->HasFlag(kSavedShadow)) carried->EnableFlag(kShadow);
    if (carried->HasFlag(kSavedSurfaceKind)) carried->EnableFlag(kSurfaceKind);
    carried->UpdateShadow(zone, dt, piece);
    carried->DisableFlag(kShadow | kSurfaceKind);
  }
  ObjectThrow_K::UpdateShadow(zone, dt, piece);
}

long LodMove_K::UpdateCollisionLineFlag(const ColLineResult_K& hit, const Vec3f& pos, long piece) {
  const long r = ObjectThrow_K::UpdateCollisionLineFlag(hit, pos, piece);
  const uint32_t surface = ColMaskLow(hit.flags);
  if (surface & kSurfaceTold) {
    flags_ |= kLineHit;
    lastHitNormal_ = Vec3f(0, 1, 0);
    if (Agent_K* from = hit.node ? hit.node->GetAgent().GetPtr() : nullptr) from->Send(MSG_LINE_HIT, AgentPtr());
  }
  if ((surface & kSurfaceAnimated) && hit.node && gCore->WorldMgr) gCore->WorldMgr->StartAnimationOnNode(hit.node->GetNodeHdl());
  return r;
}
