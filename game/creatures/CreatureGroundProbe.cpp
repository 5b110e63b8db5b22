// The creature's preparation of the engine's collision pass: which tests run
// this frame (from its state, its AI command and its distance to the
// camera), its height above the ground, probed downward when the engine
// found no contact, and the ground values that far creatures reuse from
// their last full test so that their collision runs only now and then.
#include <cmath>

#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"

namespace {
using creature_state_tools::kOnGround;

constexpr uint32_t kAlwaysOptions = 0xA000;
// The union of kAlwaysOptions, kWallOptions and kNearOptions: clearing it also drops the bits
// raised at the start of the same call.
constexpr uint32_t kSkippedOptions = 0x5FC00;
// Contains kGroundOption, so a state that clears the wall options also turns off the downward
// probe.
constexpr uint32_t kWallOptions = 0x1C00;
constexpr uint32_t kGroundOption = 0x800;
// Equals kViewOptions plus kSlowOption; kViewOptions in turn contains kFastOption.
constexpr uint32_t kNearOptions = 0x54000;
constexpr uint32_t kViewOptions = 0x14000;
constexpr uint32_t kFastOption = 0x10000;
constexpr uint32_t kSlowOption = 0x40000;
constexpr uint32_t kNoGroundCleared = 0x55C00;
constexpr uint64_t kOneFrameTest = MoverHigh(0x200);
constexpr uint64_t kSlowTestNow = MoverHigh(0x00400000);
constexpr uint64_t kSplineEvent = MoverHigh(0x2);
constexpr uint32_t kNodeInView = 0x02000000;
constexpr uint32_t kNodeCollides = 0x04000000;
constexpr uint32_t kNodeCreature = 0x08000000;
constexpr long kCommandDontMove = 12;
constexpr long kCommandStayAttack = 14;
constexpr long kCommandChaseOnSpline = 16;
constexpr float kProbeLength = 50.0f;
constexpr float kPeriod = 0.5f;
// Material kind of water in the ground flags.
constexpr uint32_t kWaterMaterial = 1;

uint32_t MaterialKind(uint64_t groundFlags) { return static_cast<uint32_t>(groundFlags >> 18) & 0xF; }
}  // namespace

// Returns 0 in one case: neither ground nor water was found and the state lacks
// STATEFLAG_NOGROUNDRUN. The early exits (inactive, one-frame request, resting) leave
// heightAboveGround and airTime as an earlier call set them.
int CreaturesMove_G::UpdateMovingObjectParams(float dt) {
  if (!agentPtr || !nodePtr) return 1;
  const CreatureGameServices_G& game = CreatureGameServices_G::Get();
  const uint32_t stateFlags = GetStateFlags(currentState);
  const long command = CurrentCommandKind();

  // A tilted down vector closes a tenth of the gap per second and is made unit again at each step.
  // Under a gap of 0.001 it snaps, which ends the easing.
  if (restoreDownDir) {
    Vec3f& down = GetDownVec();
    const Vec3f d = VEC3F_DOWN - down;
    const float gap = d.GetNorm();
    if (gap < 0.001f || gap < 0.1f * dt) {
      down = VEC3F_DOWN;
      restoreDownDir = 0;
    } else {
      down = down + d * (0.1f * dt);
      down.Normalize();
    }
  }

  game.SetLinkedObjectScale(*agentPtr, 1.0f);
  flags_ |= MoverLow(kAlwaysOptions);
  nodePtr->EnableFlag(kNodeCreature);
  if (currentState == INACTIVE || command == kCommandChaseOnSpline) {
    flags_ &= ~MoverLow(kSkippedOptions);
    return 1;
  }
  if (currentState != HIDEATTACK && currentState != BALLWALKING && currentState != LANDBALL &&
      currentState != LANDBALLEND && currentState != DEATHENEMIES)
    nodePtr->EnableFlag(kNodeCollides);

  // The first matching case wins. A spline event keeps only 0x400 of the wall options, so it gets
  // no ground probe whatever the state.
  if (eventFlags & kSplineEvent) {
    flags_ = (flags_ & ~MoverLow(0x1800)) | MoverLow(0x400);
  } else if (currentState == DEATHENEMIES) {
    flags_ &= ~MoverLow(kWallOptions);
  } else if (currentState == IMPACTEJECTENEMIES) {
    flags_ |= MoverLow(kWallOptions);
  } else if (command == kCommandChaseOnSpline || command == kCommandStayAttack || command == kCommandDontMove ||
             currentState == HIDEATTACK || currentState == HIDEWAIT || currentState == HIDERATTLE ||
             currentState == HIDEDEATH || currentState == CAUGHTBYHUMAN || (stateFlags & STATEFLAG_CONTROLPANEL)) {
    flags_ &= ~MoverLow(kWallOptions);
  } else if (!(currentState >= 91 && currentState <= 95) && !(stateFlags & STATEFLAG_ONROPE)) {
    // States 91 to 95 and the rope states do not come here: they keep the wall bits of the
    // previous frame.
    flags_ |= MoverLow(kWallOptions);
  }

  if (oneFrameCollisionRequest) {
    // The request is used up by this call. Emptying storedMoveFlags keeps a later thinned-out
    // frame from bringing old options back.
    oneFrameCollisionRequest = 0;
    flags_ = (flags_ & ~MoverLow(kWallOptions)) | MoverLow(kNearOptions);
    flags_ |= kOneFrameTest;
    heightAboveGroundDry = 0.0f;
    storedMoveFlags = 0;
    ComputeEffectiveSpeed(dt);
    return 1;
  }
  flags_ &= ~kOneFrameTest;

  // A resting computer creature skips its collision, but for one full frame
  // about every half second.
  if (!IsPlayerCreature() && groundProbeHit && horizSpeed < 0.1f && GetSpeed().GetNorm() < 0.1f) {
    restTime += dt;
    // Tests run in full for the first second of rest and are skipped from 1.0 to 1.5. Past that
    // the timer drops to 1.0 and this one frame goes on to the tests below.
    if (restTime >= 1.0f) {
      if (restTime > 1.5f) {
        restTime = 1.0f;
      } else {
        flags_ &= ~MoverLow(kSkippedOptions);
        ComputeEffectiveSpeed(dt);
        return 1;
      }
    }
  } else {
    restTime = 0.0f;
  }

  // A node out of view counts as far however close it is. In view at 12 units (squared 144) it is
  // not far but stays in band 0; under 10 units it is in band 2.
  farFromCamera = 1;
  cameraBand = 0;
  const bool inView = (nodePtr->GetFlag() & kNodeInView) != 0;
  if (inView) {
    const float d2 = (GetCameraPosition() - framePos).GetNorm2();
    if (d2 < 100.0f) cameraBand = 2;
    if (d2 < 225.0f) farFromCamera = 0;
  }

  if (flags_ & kOnGround) {
    groundProbeHit = 1;
    heightAboveGround = 0.0f;
  } else if (flags_ & MoverLow(kGroundOption)) {
    const float height = game.GetPersoHeight(*agentPtr);
    // The probe starts at the creature's height, which is taken off the distance again: with
    // height 1.0, a hit at 1.3 means 0.3 above the ground.
    const Vec3f top = framePos + Vec3f(0.0f, height, 0.0f);
    const Vec3f starts[3] = {top, top + Vec3f(0.05f, 0.0f, 0.0f), top + Vec3f(0.0f, 0.0f, 0.05f)};
    groundProbeHit = 0;
    float distance = 0.0f;
    Vec3f normal(0, 1, 0);
    if (GetCollisionLinesGround(Segment_K(starts[0], VEC3F_DOWN, kProbeLength), &distance, &normal, false,
                                nullptr)) {
      groundProbeHit = 1;
      heightAboveGround = distance - height;
      if (!keepGroundNormal) groundNormal_ = normal;
    } else {
      // The two shifted probes tell only whether there is ground at all; height and normal keep
      // their earlier values.
      for (int i = 1; i < 3 && !groundProbeHit; ++i)
        groundProbeHit =
            GetCollisionLinesGround(Segment_K(starts[i], VEC3F_DOWN, kProbeLength), nullptr, nullptr, false, nullptr);
    }
  } else {
    // With no ground test wanted, ground is assumed; otherwise the branch below would stop the
    // creature.
    groundProbeHit = 1;
    heightAboveGround = 0.0f;
  }

  const bool water = MaterialKind(groundFlags) == kWaterMaterial;
  if (!water && !groundProbeHit) {
    // Without ground the stored flags are forgotten too, so a thinned-out frame cannot revive
    // them. The kAlwaysOptions bits stay set.
    SetTotalSpeed(VEC3F_NULL);
    groundFlags = 0;
    storedGroundFlags = 0;
    groundedRecently = 0;
    flags_ &= ~MoverLow(kNoGroundCleared);
    return (stateFlags & STATEFLAG_NOGROUNDRUN) ? 1 : 0;
  }

  ComputeEffectiveSpeed(dt);
  keptGroundNormal = groundNormal_;
  groundUp = groundNormal_;

  if (cameraBand == 2) {
    flags_ |= MoverLow(kNearOptions);
    storedGroundFlags = groundFlags;
    storedMoveFlags = flags_;
    storedGroundNormal = groundNormal_;
  } else {
    if (!(flags_ & MoverLow(kGroundOption))) {
      // Thinned out: the ground of the last full test stands.
      groundFlags = storedGroundFlags;
      // This can only add bits, slow and view options among them, so it must come before the code
      // below that decides those again.
      flags_ |= storedMoveFlags;
      keptGroundNormal = storedGroundNormal;
    } else {
      storedGroundFlags = groundFlags;
      storedMoveFlags = flags_;
      storedGroundNormal = keptGroundNormal;
    }
    slowTestTimer -= dt;
    if (slowTestTimer <= 0.0f) {
      flags_ |= MoverLow(kSlowOption);
      slowTestTimer = kPeriod;
    } else {
      flags_ &= ~MoverLow(kSlowOption);
    }
    if (flags_ & kSlowTestNow) {
      flags_ |= MoverLow(kSlowOption);
      // A zero timer makes the next frame that gets here run the slow test as well, before the
      // half-second rhythm resumes.
      slowTestTimer = 0.0f;
    }
    if (!farFromCamera) {
      flags_ |= MoverLow(kViewOptions);
    } else {
      flags_ &= ~MoverLow(kViewOptions);
      fastTestTimer -= dt;
      if (fastTestTimer <= 0.0f) {
        flags_ |= MoverLow(kFastOption);
        fastTestTimer = kPeriod;
      }
    }
  }

  if ((heightAboveGround < 0.25f && (flags_ & kOnGround)) || (eventFlags & kSplineEvent))
    airTime = 0.0f;
  else
    airTime += dt;
  // Half a second without contact is tolerated, so short gaps do not count as leaving the ground.
  groundedRecently = airTime <= 0.5f;
  if ((currentState == WAIT || currentState == WALK || currentState == RUN || currentState == FALL) &&
      !groundedRecently && std::fabs(verySmoothEffectiveSpeed.y) < 0.5f)
    hoverTime += dt;
  else
    hoverTime = 0.0f;
  // A creature hanging almost still in one of these states is taken as grounded, about 1.5 s after
  // its last contact: 0.5 s of air time, then 1 s of hovering.
  if (hoverTime > 1.0f) groundedRecently = 1;

  if (water) {
    // Done after the normal was stored above, so the vertical one is not what this frame stored.
    keptGroundNormal = VEC3F_UP;
    groundNormal_ = VEC3F_UP;
    groundUp = VEC3F_UP;
  }
  heightAboveGroundDry = water ? 0.0f : heightAboveGround;
  // Also removes the fast option its timer may just have set: that periodic test remains only for
  // nodes in view at 15 units or more.
  if (!inView) flags_ &= ~MoverLow(kViewOptions);
  return 1;
}
