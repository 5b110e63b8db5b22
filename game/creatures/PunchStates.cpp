/*
 * Turns a swing of the controller into one punch and applies it to creatures and breakables near
 * the fist. PST_TOOLS_DoesPunch detects the swing and uses punchLatch to stop one swing from
 * counting twice. PST_Func_Punch plays the animation and strikes on the frames where
 * PST_TOOLS_CanHitFromAnim holds. Victims are not moved here: the event, damage and push are
 * written into their own movers.
 */
#include "game/creatures/PunchStates.h"

#include "engine/geometry/Segment_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureLevelServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/SpeedIntegrators.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::Sound;

constexpr long kAnimPunch = 122, kAnimPunchCheat = 124;
constexpr long kSoundSwing = 28, kSoundHit = 10;
// The swing is taken below this shake value and released at 0 or above.
constexpr float kSwingDown = -0.6f;
// The breakables' "ACTION" and "PUNCH" settings.
constexpr unsigned long kActionFlag = 0x200, kPunchFlag = 0x400;
// Where the fist reaches: ahead of the player and how far around; the
// breakables' test segments, their length and height in heights.
constexpr float kFistAhead = 0.15f, kFistReach = 0.22f;
constexpr float kBreakLength = 0.2f, kBreakHeight = 0.66f;
constexpr uint64_t kPunchEvent = 0x400000;
constexpr uint64_t kPunchEffects = 0x0800000000000000ull;
// Below this distance the victim's push takes the facing as it is.
constexpr float kNearest = 1e-6f;

void HitCreatures(CreaturesMove_G* m, const Vec3f& facing) {
  // With a facing of unit length, a creature straight ahead is reached up to 0.37 from the
  // player's position (0.15 + 0.22), but one straight behind only up to 0.07.
  const Vec3f fist = m->GetPos(0) + facing * kFistAhead;
  const Creatures_G* self = StateCreature(m);
  for (long i = 0, n = Creatures_G::GetAgentCount(); i < n; ++i) {
    Creatures_G* c = Creatures_G::GetIndAgent(i);
    if (!c || c == self || c->IsPlayer()) continue;
    Node_K* node = c->GetNode().GetPtr();
    // The cached mover is preferred; the cast gives null for a mover of another type, and that
    // creature is skipped.
    CreaturesMove_G* victim = c->MoveCache ? c->MoveCache : dynamic_cast<CreaturesMove_G*>(c->GetMover().GetPtr());
    if (!node || !victim || victim == m) continue;
    const float d = (node->GetWorldTranslation() - fist).GetNorm();
    if (!(d < kFistReach)) continue;
    // One hit sound for each striking window, however many creatures are reached.
    if (!m->stateByte) {
      Sound(m, kSoundHit);
      m->stateByte = 1;
    }
    // This runs on each striking frame, so a victim may be marked repeatedly. Damage and push are
    // assigned, not added, so repeats do not pile up.
    victim->eventFlags |= kPunchEvent;
    victim->hitDamage = 1.0f;
    // The push follows the puncher's facing, not the line to the victim, and grows as the distance
    // shrinks: five times the facing at 0.2, ten times at 0.1.
    victim->hitVector = d < kNearest ? facing : facing * (1.0f / d);
  }
}

void BreakWithFist(CreaturesMove_G* m, const Vec3f& facing) {
  const Vec3f from = m->GetPos(0) + VEC3F_UP * (kBreakHeight * StatePersoHeight(m));
  Vec3f left = VEC3F_UP ^ facing;
  // A vertical facing gives a zero vector, which must not be normalized; the two side segments
  // then shrink to points.
  if (left.GetNorm2() > 0.0f) left.Normalize();
  const Segment_K segments[3] = {Segment_K(from, from + facing * kBreakLength),
                                 Segment_K(from, from + left * kBreakLength),
                                 Segment_K(from, from - left * kBreakLength)};
  CreatureObjectServices_G::Get().BreakablesTestBreak(kPunchFlag, segments, 3, *m);
}

}  // namespace

bool PST_TOOLS_DoesPunch(CreaturesMove_G* mover, PCommand_K&) {
  if (!StateIsPlayer(mover)) return false;
  Creatures_G* creature = StateCreature(mover);
  // These exits leave the latch as it was, so a swing made before the freeze still has to be
  // released afterwards.
  if ((creature && creature->HasForwaldi()) || CreatureGameServices_G::Get().ArePlayerInteractionsFrozen())
    return false;
  const float x = CreatureLevelServices_G::Get().GetShakeValue(*mover);
  // The values -0.7, -0.3, 0.1, -0.7 give punch, nothing, latch released, punch. The releasing
  // frame itself does not punch.
  if (mover->punchLatch) {
    if (x >= 0.0f) mover->punchLatch = 0;
    return false;
  }
  if (x < kSwingDown) {
    mover->punchLatch = 1;
    return true;
  }
  return false;
}

int32_t PST_Func_Punch(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  Vec3f facing;
  m->GetPersoHDir(facing);
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, CreatureLevelServices_G::Get().IsPunchCheatOn() ? kAnimPunchCheat : kAnimPunch);
    m->stateByte = 0;
    m->animDuration = PST_GETCURANIMDURATION(m);
    Sound(m, kSoundSwing);
    CreatureObjectServices_G::Get().BreakablesCollisionWithPlayer(kActionFlag, facing * StatePersoHeight(m));
  }
  // The exits come before the strike, so a creature that is hit or starts to fall on this frame
  // deals no blow.
  if (m->timeInState > m->animDuration) return StateGoTo(m, WAIT);
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (PST_TOOLS_IsFalling(m, true)) return StateGoTo(m, FALL);
  if (PST_TOOLS_CanHitFromAnim(m)) {
    HitCreatures(m, facing);
    BreakWithFist(m, facing);
  } else {
    // Outside the striking window the byte is cleared, so a later window sounds again.
    m->stateByte = 0;
  }
  PST_TOOLS_ManageEffects(m, dt, kPunchEffects);
  PST_TOOLS_UpdateWalkSpeed(m, dt, 1.0f);
  return 0;
}
