/*
 * Picks how a vehicle moves on each update by testing in turn whether it is thrown, carried or on
 * a solid node.
 */
#include "engine/agents/VehiculeMove_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/agents/MoverFlags_K.h"

namespace {
using mover_flags_k::kNodeNotSolid;
using mover_flags_k::kNodeSolid;
using mover_flags_k::kThrown;

// World collision and collision volumes.
constexpr uint64_t kNoVehicle = MoverLow(0x800) | MoverLow(0x2000);
}  // namespace

BaseObject_K* VehiculeMove_K::NewObject() { return NewObjectOf<VehiculeMove_K>(); }

VehiculeMove_K::~VehiculeMove_K() = default;

void VehiculeMove_K::Init() {
  LodMove_K::Init();
  // Has to follow the base call, which could otherwise leave these flags set.
  DisableFlag(kNoVehicle);
}

void VehiculeMove_K::Reset() {
  LodMove_K::Reset();
  DisableFlag(kNoVehicle);
}

void VehiculeMove_K::Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt, long piece) {
  if (flags_ & kThrown) {
    ObjectThrow_K::Update(pos, newPos, aim, dt, piece);
    return;
  }
  if (carrier_.GetPtr()) {
    // Uses pos and not newPos: a carried vehicle drops its own step.
    ObjectMove_K::SetPos(pos, 0);
    return;
  }
  const unsigned long nodeFlags = IsNodeFlag(~0ul, piece);
  // If both bits are set, kNodeNotSolid wins and the last SetPos is used.
  if ((nodeFlags & kNodeSolid) && !(nodeFlags & kNodeNotSolid)) {
    ObjectMove_K::SetPos(newPos, piece);
    return;
  }
  SetPos(newPos, piece);
}
