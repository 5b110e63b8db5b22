/*
 * Rolls a ball's node under the creature riding it. Roll eases a horizontal velocity towards the
 * rider's run force, or towards zero without a rider, moves the node by it and hands the rider its
 * new place on top. SetCreature and UnSetCreature decide who rides, and two timers counted down in
 * Roll hold off the next landing and the next boost.
 */
#include "game/objects/agents/IT_BallWalkMove_G.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/scene/Node_K.h"
#include "game/creatures/CreaturesMove_G.h"

namespace {

// The rolling speed the stick asks for, how fast the ball takes it, how fast
// it stops without a rider, and the boost.
constexpr float kWalkSpeed = 1.5f, kTakeRate = 2.0f, kStopRate = 1.5f, kTurbo = 2.0f;
constexpr float kLandRefusal = 5.0f, kTurboRest = 1.3f;
constexpr float kStill = 0.01f;

}  // namespace

BaseObject_K* IT_BallWalkMove_G::NewObject() { return NewObjectOf<IT_BallWalkMove_G>(); }

CreaturesMove_G* IT_BallWalkMove_G::Rider() { return dynamic_cast<CreaturesMove_G*>(ResolveHandle_K(rider_)); }

bool IT_BallWalkMove_G::HasRider() { return Rider() != nullptr; }

Vec3f IT_BallWalkMove_G::GetBallCentre() {
  const Node_K* n = GetBallNode().GetPtr();
  return n ? n->GetWorldTranslation() : VEC3F_NULL;
}

float IT_BallWalkMove_G::GetRollingSpeed() {
  const float s = velocity.GetNorm();
  return s < kStill ? 0.0f : s;
}

Node_KHdl IT_BallWalkMove_G::GetBallNode() {
  const Agent_K* a = GetAgent().GetPtr();
  return a ? a->GetNode() : Node_KHdl();
}

// A null creature clears the handle only: velocity and landing timer stay as they are, unlike in
// UnSetCreature.
void IT_BallWalkMove_G::SetCreature(CreaturesMove_G* creature) {
  rider_ = creature ? creature->GetHandle() : BaseObject_KHdl();
  Activate();
}

void IT_BallWalkMove_G::UnSetCreature() {
  rider_ = BaseObject_KHdl();
  velocity = VEC3F_NULL;
  landTimer = kLandRefusal;
  SetInteractionNode(Node_KHdl());
}

void IT_BallWalkMove_G::SetTurbo() {
  CreaturesMove_G* rider = Rider();
  if (!rider || turboTimer > 0.0f) return;
  Vec3f f;
  rider->GetPersoHDir(f);
  // Added once; Roll then eases the velocity back towards the stick's speed, so the boost fades.
  velocity += f * kTurbo;
  turboTimer = kTurboRest;
}

void IT_BallWalkMove_G::Update(SeadZone_K&, const Vec3f&, const Vec3f&, const Vec3f&, float dt, long) { Roll(dt); }

void IT_BallWalkMove_G::Roll(float dt) {
  // Written this way round so that a NaN step is refused along with zero and negative ones.
  if (!(dt > 0.0f)) return;
  if (landTimer > 0.0f) landTimer -= dt;
  if (turboTimer > 0.0f) turboTimer -= dt;
  CreaturesMove_G* rider = Rider();
  if (rider) {
    Vec3f wanted = rider->runForce * kWalkSpeed;
    wanted.y = 0.0f;
    // Closes part of the gap each step: a fifth at dt 0.1 (0.1 * 2). The cap at 1 keeps a long
    // step from overshooting the wanted velocity.
    velocity += (wanted - velocity) * std::min(1.0f, dt * kTakeRate);
  } else {
    // At dt 0.1 the ball keeps 0.85 of its speed; the floor at 0 keeps a long step from reversing
    // it.
    velocity = velocity * std::max(0.0f, 1.0f - dt * kStopRate);
  }
  if (!std::isfinite(velocity.x) || !std::isfinite(velocity.z)) velocity = VEC3F_NULL;
  velocity.y = 0.0f;
  Node_K* n = GetBallNode().GetPtr();
  if (!n) return;
  const Vec3f centre = n->GetWorldTranslation() + velocity * dt;
  n->SetFromWorldTransRot(centre, n->GetRotInWorld());
  n->Changed();
  n->Update();
  // Carried: placed on the top by the rider's next collision pass.
  if (rider) rider->SetMyFuturePos(centre + VEC3F_UP * radius, false);
}
