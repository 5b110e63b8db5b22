/*
 * Runs a creature's ride on a bumper pad through four state functions that share currentBumper.
 * Linking glides the creature to the pad's link point while the pad is pressed, ejecting holds it
 * there until the pad reports the ejection, and jumping throws it and sees to the landing, which
 * can link it to another pad. Cancelling is a separate throw toward the pad's cancel point. Each
 * function cleans up when isLeaving is set, sets up on isFirstFrame, and goes to WAIT when there
 * is no current pad. The press ratio measured while linking reaches the throw through
 * bumperCompression.
 */
#include "game/creatures/BumperStates.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ConsoleSink_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreatureSupports_G.h"
#include "game/creatures/GlideHopTools.h"
#include "game/creatures/JumpStates.h"
#include "game/creatures/PoleStates.h"
#include "game/creatures/RopeStates.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kSoundLand;
using creature_state_tools::kOrdinaryState;
using creature_state_tools::kOnGround;
using creature_state_tools::kLandMessage;
using creature_state_tools::kNoValue;
using creature_state_tools::Sound;

// The numbers also serve as phases: the jump and cancel states compare currentAnim with them to
// tell flight from landing.
constexpr long kAnimLinkedPress = 219, kAnimEject = 220, kAnimAir = 221, kBumperAnimLand = 222, kAnimCancel = 223,
               kAnimCancelLand = 224;
constexpr uint64_t kCaughtInChase = 0x800000;
// The throw's tunables: height, length and speed (times the run speed).
constexpr long kThrowHeight = 16, kThrowLength = 17, kThrowSpeed = 18;
constexpr float kDecay = 0.1f;
constexpr float kLinkGlide = 0.1f;
// Landing and the top of the throw are looked for only after this.
constexpr float kAirborneAfter = 0.1f;
// Floor of the press ratio, so that even an instant release throws: 0.1 gives a tenth of the
// height and length and about 0.32 of the speed.
constexpr float kWeakestThrow = 0.1f;
constexpr float kPoleWindow = 0.3f;
// Bits of a pad's report of a missing child node.
constexpr uint8_t kNoDestinationReported = 0x1, kNoCancelReported = 0x2;

using Kind = CreatureBumper_G::Kind;

// The pad's node as the creature's companion, so that the two do not
// collide.
void Companion(CreaturesMove_G* m, CreatureBumper_G& b) { m->SetInteractionNode(b.GetPadNode()); }

// The flag is cleared after the normal setup, so it ends up off whatever that setup does to it.
void EnterBumperState(CreaturesMove_G* m) {
  PST_TOOLS_InitNormalState(m);
  m->DisableFlag(kOrdinaryState);
}

// The glide re-aimed at where the pad's link point is now.
void FollowLink(CreaturesMove_G* m, CreatureBumper_G& b) {
  // The call needs a rotation too, but only the position is used. Without a link point the glide
  // keeps its earlier target.
  Vec3f link;
  Quat rot;
  if (b.GetLinkInfos(link, rot)) PST_ToolsInitSmoothPos(m, link, false);
}

// The test itself changes the state: when it is true the creature is already bound for IMPACT and
// the caller has to return at once.
bool Caught(CreaturesMove_G* m) { return (m->eventFlags & kCaughtInChase) && StateGoTo(m, IMPACT); }

// A pad that lacks the node its throw aims at says so once.
void ReportMissing(CreatureBumper_G& b, uint8_t bit, const char* child, const char* instead) {
  // The bits live on the pad, so the message comes once per pad and missing child, however many
  // throws follow.
  if (b.reported & bit) return;
  b.reported |= bit;
  Node_K* n = b.GetPadNode().GetPtr();
  ConsoleSink_K::PrintErrorString(0, "Bumper %s has no %s node: %s", n ? n->GetDebugName() : "?", child, instead);
}

void StandardThrow(CreaturesMove_G* m, float r) {
  // Height and length grow with r but speed with its square root, as in ballistics: r = 0.25 gives
  // a quarter of the height and length at half the speed.
  const float R = m->GetRunSpeed();
  PST_TOOLS_DynamicJump(m, r * m->Tunable(kThrowHeight), r * m->Tunable(kThrowLength),
                        std::sqrt(r) * m->Tunable(kThrowSpeed) * R, kDecay, 0.0f);
}

void Throw(CreaturesMove_G* m, CreatureBumper_G& b) {
  switch (b.kind) {
    case Kind::COMPRESSION:
      StandardThrow(m, std::max(kWeakestThrow, m->bumperCompression));
      return;
    case Kind::CATAPULTE: {
      if (StateIsPlayer(m) && m->agentPtr) CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "RATAPULT_USE");
      Vec3f to;
      // A catapult flies to its destination node with its own height and speed factor; without the
      // node it falls back to a full-strength standard throw.
      if (!b.GetDestinationPos(to)) {
        ReportMissing(b, kNoDestinationReported, "DESTINATION", "it throws as an immediate pad");
        StandardThrow(m, 1.0f);
        return;
      }
      PST_TOOLS_DynamicJumpGoto(m, to, b.heightEjection, b.coefSpeedEjection * m->GetRunSpeed(), kDecay);
      return;
    }
    default:
      StandardThrow(m, 1.0f);
  }
}

// The top of the throw: from then on the pad is no companion.
void WatchDescent(CreaturesMove_G* m, bool clearCompanion) {
  // The delay skips the first moments of the throw, and jumpDescending lets this run once per
  // flight. With the companion cleared, the creature can collide with the pad again on its way
  // down.
  if (m->timeInState > kAirborneAfter && !m->jumpDescending && m->effectiveSpeed.y < 0.0f) {
    if (clearCompanion) m->SetInteractionNode(Node_KHdl());
    m->jumpDescending = 1;
  }
}

bool AnimEnded(CreaturesMove_G* m, long anim) { return RopeAnimFinished(m, anim); }

// Landed on another usable pad: linked to it at once.
bool NextBumper(CreaturesMove_G* m, PCommand_K& command) {
  CreatureBumper_G* next = PST_Tools_IsBumperOK(m, command);
  if (!next) return false;
  // Stored before the state change, because the link state works on currentBumper.
  m->currentBumper = next;
  return StateGoTo(m, BUMPERSLINK);
}

// The delay keeps a ground flag left over from the pad itself from counting as a landing.
bool Touchdown(CreaturesMove_G* m) { return m->timeInState > kAirborneAfter && m->HasFlag(kOnGround); }

}  // namespace

CreatureBumper_G* PST_Tools_IsBumperOK(CreaturesMove_G* mover, PCommand_K& command) {
  if (!mover->GetIsPlayerFlag() || !mover->HasFlag(kOnGround) || mover->groundHitNode.IsNull()) return nullptr;
  CreatureBumper_G* b = CreatureObjectServices_G::Get().GetBumperOfNode(mover->groundHitNode);
  if (!b) return nullptr;
  switch (b->kind) {
    case Kind::IMMEDIAT:
    case Kind::IMMEDIAT_NOLINK:
      return b;
    case Kind::COMPRESSION:
    case Kind::CATAPULTE:
      // The button is read as held, not as newly pressed, so a player who comes down on the pad
      // with it already down is linked too.
      return command.buttons[PCommand_K::CONTEXT_USE].held ? b : nullptr;
    default:
      return nullptr;
  }
}

int32_t PST_Func_BumpersLink(CreaturesMove_G* mover, float, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  // Clearing the companion here covers every way out, IMPACT included; the eject state sets it
  // again on its own first frame.
  if (m->isLeaving) {
    m->SetInteractionNode(Node_KHdl());
    return 0;
  }
  CreatureBumper_G* b = m->currentBumper;
  if (!b) return StateGoTo(m, WAIT);
  if (m->isFirstFrame) {
    m->GetDownVec() = VEC3F_DOWN;
    // This kind has no press or glide: the ejection starts at once and the eject state is skipped.
    if (b->kind == Kind::IMMEDIAT_NOLINK) {
      b->StartEjection();
      return StateGoTo(m, BUMPERSJUMP);
    }
    Companion(m, *b);
    Vec3f link;
    Quat rot;
    // Without a link point the creature stays where it landed.
    PST_ToolsInitSmoothPos(m, b->GetLinkInfos(link, rot) ? link : m->GetPos(0), true);
    EnterBumperState(m);
    PST_TOOLS_SetAnim(m, b->kind == Kind::COMPRESSION || b->kind == Kind::CATAPULTE ? kAnimLinkedPress : kAnimAir);
    b->StartCompression();
  }
  // The glide moves first and is re-aimed afterwards, so a moving pad's new link point counts from
  // the next frame.
  PST_Tools_SmoothPos(m, kLinkGlide);
  if (b->kind != Kind::IMMEDIAT_NOLINK) FollowLink(m, *b);
  const float compression = b->GetCompressionDuration();
  // A compression pad waits for the button's release, however late: with a 0.5 s animation,
  // letting go at 0.2 s gives 0.4, and anything past 0.5 s gives 1. The other kinds go when the
  // animation time is over.
  if (b->kind == Kind::COMPRESSION) {
    if (!command.buttons[PCommand_K::CONTEXT].held) {
      // A pad without a compression animation counts as fully pressed.
      m->bumperCompression = compression > 0.0f ? std::min(1.0f, m->timeInState / compression) : 1.0f;
      return StateGoTo(m, BUMPERSEJECT);
    }
  } else if (m->timeInState > compression) {
    return StateGoTo(m, BUMPERSEJECT);
  }
  if (Caught(m)) return 1;
  return 0;
}

int32_t PST_Func_BumpersEject(CreaturesMove_G* mover, float, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->SetInteractionNode(Node_KHdl());
    return 0;
  }
  CreatureBumper_G* b = m->currentBumper;
  if (!b) return StateGoTo(m, WAIT);
  if (m->isFirstFrame) {
    Companion(m, *b);
    EnterBumperState(m);
    m->SetTotalSpeed(VEC3F_NULL);
    PST_TOOLS_SetAnim(m, kAnimEject);
    b->StartEjection();
  }
  FollowLink(m, *b);
  PST_Tools_SmoothPos(m, kLinkGlide);
  // Tested before the hit, so a creature the pad has already ejected is still thrown.
  if (b->IsPlayerEjected()) return StateGoTo(m, BUMPERSJUMP);
  if (Caught(m)) return 1;
  return 0;
}

int32_t PST_Func_BumpersJump(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->jumpDescending = 0;
    m->SetInteractionNode(Node_KHdl());
    return 0;
  }
  CreatureBumper_G* b = m->currentBumper;
  if (!b) return StateGoTo(m, WAIT);
  if (m->isFirstFrame) {
    m->jumpDescending = 0;
    EnterBumperState(m);
    m->SetTotalSpeed(VEC3F_NULL);
    PST_TOOLS_SetAnim(m, kAnimAir);
    Companion(m, *b);
    // Starts at launch height and follows the highest point reached, so a fall is measured from
    // the top of the arc.
    m->fallTopHeight = m->framePos.y;
    Throw(m, *b);
  } else {
    m->fallTopHeight = std::max(m->fallTopHeight, m->framePos.y);
  }
  WatchDescent(m, true);
  if (PST_TOOLS_CanGrabPole(m, command, kPoleWindow)) return StateGoTo(m, POLEGRAB);
  PST_TOOLS_UpdateDynamicJumpSpeed(m, dt, b->kind == Kind::CATAPULTE, false, false);
  if (m->currentAnim == kAnimAir) {
    if (Touchdown(m)) {
      // Only the immediate kinds can end in IMPACTFALL; compression and catapult throws land
      // normally from any height.
      if ((b->kind == Kind::IMMEDIAT || b->kind == Kind::IMMEDIAT_NOLINK) && PST_DoesImpactHeight(m))
        return StateGoTo(m, IMPACTFALL);
      Sound(m, kSoundLand);
      if (m->agentPtr) m->agentPtr->Send(kLandMessage, m->agentPtr, kNoValue);
      // Changing the animation is what sends the following frames into the landing branch below.
      PST_TOOLS_SetAnim(m, kBumperAnimLand);
    }
  } else {
    // During the landing a new pad comes before a jump, a jump before running, and running before
    // the wait at the animation's end.
    if (NextBumper(m, command)) return 1;
    if (PST_DoesJump(m, dt, command)) return StateGoTo(m, JUMP);
    if (m->runForce.GetNorm2() > 0.0f) return StateGoTo(m, RUN);
    if (AnimEnded(m, kBumperAnimLand)) return StateGoTo(m, WAIT);
    m->SetTotalSpeed(VEC3F_NULL);
  }
  if (Caught(m)) return 1;
  return 0;
}

int32_t PST_Func_BumpersCancel(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->jumpDescending = 0;
    return 0;
  }
  CreatureBumper_G* b = m->currentBumper;
  if (!b) return StateGoTo(m, WAIT);
  if (m->isFirstFrame) {
    m->jumpDescending = 0;
    EnterBumperState(m);
    m->SetTotalSpeed(VEC3F_NULL);
    b->StartCancel();
    PST_TOOLS_SetAnim(m, kAnimCancel);
    Vec3f to;
    // Without a cancel node the target is the creature's own position, so the throw goes up and
    // comes back down in place.
    if (!b->GetCancelPos(to)) {
      ReportMissing(*b, kNoCancelReported, "CANCEL", "the creature lands where it is");
      to = m->GetPos(0);
    }
    PST_TOOLS_DynamicJumpGoto(m, to, b->heightCancel, b->coefSpeedCancel * m->GetRunSpeed(), kDecay);
  }
  PST_TOOLS_UpdateDynamicJumpSpeed(m, dt, true, false, false);
  if (m->currentAnim == kAnimCancel) {
    if (Touchdown(m)) PST_TOOLS_SetAnim(m, kAnimCancelLand);
  } else {
    if (NextBumper(m, command)) return 1;
    if (AnimEnded(m, kAnimCancelLand)) return StateGoTo(m, WAIT);
    m->SetTotalSpeed(VEC3F_NULL);
  }
  // No companion to clear here, since this state sets none; only the descent is marked.
  WatchDescent(m, false);
  if (Caught(m)) return 1;
  return 0;
}
