// The creature's run force and speed model: the stick's move vector becomes
// a run force that starts up smoothly and turns at a bounded rate, the
// node's real movement is measured after the collision pass, and the total
// speed is kept within the world's limits.
#include <algorithm>
#include <cmath>

#include "engine/platform/Parameters_K.h"
#include "game/core/FastSmooth_G.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"

namespace {
using creature_state_tools::kOnGround;
using creature_state_tools::kTiny2;

// Below this stick length the input counts as none.
constexpr float kStickDeadZone2 = 0.01f;
// Under this run-force length the force starts up smoothly; above it, it
// cruises and turns at a bounded rate.
constexpr float kCruiseForce = 0.33f;
// Unit directions whose cross product is shorter than 0.002 (about a tenth
// of a degree off the reverse) count as opposite, as they do for the
// engine's shortest turn.
constexpr float kNearlyOpposite2 = 0.000004f;
constexpr float kHalfTurn = 3.14159265f;
constexpr float kMaxVerticalSpeed = 15.0f;
constexpr float kMaxSpeed = 30.0f;
constexpr long kMissionChase = 8;
constexpr long kCommandDontMove = 12;
constexpr long kCommandStayAttack = 14;
constexpr long kCommandChaseOnSpline = 16;
constexpr uint64_t kWallOptions = MoverLow(0x1C00);
// Raised by the spline-following commands: the creature keeps its
// horizontal speed in the air.
constexpr uint64_t kSplineEvent = MoverHigh(0x2);

// A tunable that is not a number moves nothing.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

Vec3f NormalizedOrSelf(const Vec3f& v) {
  const float n2 = v.GetNorm2();
  return n2 > kTiny2 ? v * (1.0f / std::sqrt(n2)) : v;
}

// `from` turned toward `to` by at most maxAngle radians. Toward the exact
// reverse the shortest turn has no axis of its own: the force turns left
// about up, so it stays on the ground plane (a half turn about a level axis
// would tip it into the air) and a stick pulled straight back always turns it.
Vec3f TurnToward(const Vec3f& from, const Vec3f& to, float maxAngle) {
  if (from.GetNorm2() <= kTiny2 || to.GetNorm2() <= kTiny2) return from;
  const float limit = std::max(Finite(maxAngle), 0.0f);
  const Vec3f a = from * (1.0f / from.GetNorm()), b = to * (1.0f / to.GetNorm());
  Quat q;
  if (a * b < 0.0f && (a ^ b).GetNorm2() < kNearlyOpposite2) {
    q = VEC3F_UP * std::min(limit, kHalfTurn);
  } else {
    q = Quat(from, to);
    q.Maximize(limit);
  }
  return q * from;
}
}  // namespace

float CreaturesMove_G::Tunable(long n) const {
  const long base = agentPtr ? CreatureGameServices_G::Get().GetParameterBase(*agentPtr) : 0;
  return ParameterValues[(base + n) & (kParameterCount - 1)];
}

long CreaturesMove_G::CurrentCommandKind() const {
  if (commandIndex < 0 || commandIndex >= commandStack.GetSize()) return -1;
  return commandStack[commandIndex].type;
}

void CreaturesMove_G::ComputeRunForce(float dt, PCommand_K& command) {
  Vec3f s = command.moveDir;
  commandMoveDir = s;
  if (s.GetNorm2() < kStickDeadZone2) s = VEC3F_NULL;
  const float sLen = s.GetNorm();
  const Vec3f u = sLen > 0.000001f ? s * (1.0f / sLen) : s;

  float f = runForce.GetNorm();
  const bool player = IsPlayerCreature();
  const float m = player && heightAboveGroundDry > 0.01f ? 2.0f : 1.0f;
  if (f < kCruiseForce) {
    runForce = FastSmooth(runForce, s, (Finite(Tunable(100)) - 1.0f) * m + 1.0f, dt);
  } else {
    Vec3f v = runForce * (1.0f / f);
    const float a = std::max((player ? Finite(Tunable(101)) : 1.0f) * m * dt, 0.0f);
    f += std::clamp(sLen - f, -a, a);
    if (sLen > 0.1f) v = NormalizedOrSelf(TurnToward(v, u, Tunable(102) * dt));
    runForce = v * f;
  }

  if (currentState == DASH) {
    const Vec3f w = f < 0.1f ? GetRot(0) * VEC3F_FRONT : smoothRunForce * (1.0f / f);
    const Vec3f target = sLen < 0.1f ? w : u;
    smoothRunForce = NormalizedOrSelf(TurnToward(w, target, 0.15f * Tunable(102) * dt));
  } else {
    smoothRunForce = runForce;
  }
}

void CreaturesMove_G::ComputeEffectiveSpeed(float dt) {
  const Node_K* node = NodePtr();
  if (!node) return;
  const Vec3f p = node->GetWorldTranslation();
  if (teleported) {
    speedSamplePos = p;
    speedSampleTime = dt;
    teleported = 0;
  }
  effectiveSpeed2 = effectiveSpeed;
  // A sample over no time (or a step not a number) measured no speed.
  effectiveSpeed = speedSampleTime > 0.0f ? (p - speedSamplePos) * (1.0f / speedSampleTime) : VEC3F_NULL;
  verySmoothEffectiveSpeed = FastSmooth(verySmoothEffectiveSpeed, effectiveSpeed, 1.2f, dt);
  horizSpeed = FastSmooth(horizSpeed, effectiveSpeed.GetNorm(), 1.2f, dt);
  speedSamplePos = p;
  speedSampleTime = dt;
}

void CreaturesMove_G::GetComputeRunSpeed() {
  if (!agentPtr) return;
  runSpeed = Finite(CreatureGameServices_G::Get().GetParameterSPEED(*agentPtr));
}

float CreaturesMove_G::GetRunSpeed() {
  GetComputeRunSpeed();
  return runSpeed;
}

float CreaturesMove_G::GetDashSpeed() {
  const bool chase = CreatureMissionServices_G::Get().IsMissionActive(kMissionChase, nullptr);
  return Finite(GetRunSpeed() * Tunable(chase ? 110 : 109));
}

void CreaturesMove_G::LimitTotalSpeed() {
  if (currentState == IMPACTEJECTENEMIES) return;
  Vec3f v = GetSpeed();
  v.y = std::clamp(v.y, -kMaxVerticalSpeed, kMaxVerticalSpeed);
  const float len = v.GetNorm();
  if (len > kMaxSpeed) v = v * (kMaxSpeed / len);
  const long kind = CurrentCommandKind();
  if (len > 0.000001f && (kind == kCommandDontMove || kind == kCommandStayAttack)) flags_ |= kWallOptions;
  if (!IsPlayerCreature() && !(flags_ & kOnGround) && kind != kCommandChaseOnSpline &&
      !(eventFlags & kSplineEvent)) {
    v.x = 0.0f;
    v.z = 0.0f;
  }
  SetSpeed(v);
}
