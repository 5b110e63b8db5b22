#include "engine/agents/LodMove_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/scene/WorldManager_K.h"
#include "engine/scene/World_K.h"

namespace {
// The collision volumes, which the thrown-object mover that this mover
// builds on turns on.
constexpr uint64_t kVolumes = MoverLow(0x2000);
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

// The loop of the game's object registry moves and collides the mover; its
// own update only runs the base's.
void LodMove_K::Update(float dt) { ObjectMove_K::Update(dt); }

bool LodMove_K::MarkHandles() {
  if (!ObjectMove_K::MarkHandles()) return false;
  if (Node_K* n = node_.GetPtr()) n->MarkHandles();
  return true;
}

void LodMove_K::SetAtGroundAndRot(World_K*, const Vec3f& pos, const Quat& rot, float, float) { ResetPosAndRot(pos, rot); }
