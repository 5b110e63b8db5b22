#include "engine/agents/LodMove_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/scene/WorldManager_K.h"
#include "engine/scene/World_K.h"

namespace {
// The collision volumes, which the thrown-object mover that this mover
// builds on turns on.
constexpr uint64_t kVolumes = MoverLow(0x2000);
// The frozen mark: the step runs with no time.
constexpr uint64_t kFrozen = MoverHigh(0x80000);
}  // namespace

BaseObject_K* LodMove_K::NewObject() { return NewObjectOf<LodMove_K>(); }

void LodMove_K::Init() {
  ObjectMove_K::Init();
  EnableFlag(kVolumes);
}

void LodMove_K::Reset() {
  ObjectMove_K::Reset();
  EnableFlag(kVolumes);
}

void LodMove_K::Update(float dt) {
  ObjectMove_K::Update(dt);
  Node_K* node = node_.GetPtr();
  World_K* world = node ? WorldManager_K::WorldOfId(node->GetWorldId()) : nullptr;
  if (!world) return;
  // One mover's turn of the mover loop, with a zone of its own that each
  // query fills over its own extent.
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
  zone.SetWorld(world);
  Vec3f pos = GetPos(0), newPos, dir;
  ComputeNewPos(pos, newPos, dir, HasFlag(kFrozen) ? 0.0f : dt, 0);
  Vec3f aim = newPos + dir;
  DisableCollision(world, dt, 0);
  BeforeUpdateCollision(zone, pos);
  UpdateCollision(zone, pos, newPos, aim, dir, dt, 0);
  Update(zone, pos, newPos, aim, dt, 0);
  node->Update();
  UpdateShadow(zone, dt, 0);
  RestoreCollision(zone, 0);
}

bool LodMove_K::MarkHandles() {
  if (!ObjectMove_K::MarkHandles()) return false;
  if (Node_K* n = node_.GetPtr()) n->MarkHandles();
  return true;
}

void LodMove_K::SetAtGroundAndRot(World_K*, const Vec3f& pos, const Quat& rot, float, float) { ResetPosAndRot(pos, rot); }
