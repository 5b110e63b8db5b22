/*
 * Takes a creature through carrying an object: reaching for it, picking it up, waiting, walking,
 * hiding under it, swinging it as a stick and letting it go. Until it is attached the object is
 * known only by pendingCarryObject; the start state attaches it on leaving, and from then on the
 * states find it through the carrying handle. Its kind flags choose the animations and decide
 * whether hiding or swinging is possible. Letting go runs from CARRYEND to CARRYENDDROP, with
 * CARRYENDBACK between tries while there is no room. Most hits and falls drop the object before
 * the state changes, but a shield can absorb a hit.
 */
#include "game/creatures/CarryStates.h"

#include <cmath>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/WorldManager_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/EnemyAttackStates.h"
#include "game/creatures/FlyStates.h"
#include "game/creatures/PunchStates.h"
#include "game/creatures/SkidStates.h"
#include "game/creatures/SlideStates.h"
#include "game/creatures/SpeedIntegrators.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"
#include "game/creatures/StickyStates.h"
#include "game/creatures/WaitStates.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kSlowEffects;
using creature_state_tools::kIdleDialogAfter;
using creature_state_tools::kTiny;
using creature_state_tools::Objects;
using creature_state_tools::Sound;
using creature_state_tools::Flat;

// The carried objects' kind flags.
constexpr unsigned long kHide = 0x2, kFly = 0x4, kBaton = 0x8, kChili = 0x10, kSmall = 0x80, kShield = 0x100;
constexpr long kSoundPickUp = 41, kSoundSwing = 95, kSoundStickHit = 10, kSoundCoverHit = 27;
constexpr long kAnimStickStand = 177, kAnimStickWalk = 178;
constexpr long kAnimHideUnder = 185, kAnimHidden = 181, kAnimHideOff = 186;
constexpr uint64_t kWalkEffects = 0x4000000000000000ull;
// A hit that gets through a shield: the strong one, and the low-word kinds
// (a wider set while walking).
constexpr uint64_t kStrongHit = MoverHigh(0x20);
constexpr uint32_t kShieldBreakers = 0xF8A00008u, kShieldBreakersWalking = 0xFCA00008u;
// What a cover that takes a hit clears of the frame's events.
constexpr uint64_t kImpactEvents = MoverHigh(0x20) | 0xFFF80008ull;
constexpr uint64_t kHitFromBehind = 0x10;
constexpr uint64_t kHiddenEnemyHit = 0x4;
// A swing goes on through these.
constexpr uint64_t kSwingProofEvents = 0x04000000 | 0x02000000;
constexpr uint64_t kStickHitEvent = 0x80000;
// What the release path is tested against.
constexpr uint64_t kThrowRoomMask = 0x000007E300000002ull;
constexpr long kTrapCommand = 23;
constexpr int kStickBoneA = 17, kStickBoneB = 72;
// Negative, because it multiplies the facing direction and the creature walks backwards.
constexpr float kBackSpeed = -0.235f;
// Limit for the total time in carryBackTime, summed over all the tries of one throw.
constexpr float kBackGiveUp = 1.5f;
constexpr float kStickReach = 0.2f;
constexpr uint8_t kSkidTunablesBit = 0x2, kStickyTunablesBit = 0x4;

ObjectThrow_K* Carried(CreaturesMove_G* m) { return m->GetCarrying().GetPtr(); }

Vec3f Front(CreaturesMove_G* m) { return m->GetRot(0) * VEC3F_FRONT; }

Vec3f HorizontalFacing(CreaturesMove_G* m) {
  Vec3f f;
  m->GetPersoHDir(f);
  return Flat(f);
}

void ObjectSound(ObjectThrow_K& carried, long sound) {
  if (Agent_K* a = carried.GetAgent().GetPtr()) a->SetSound(sound, kSoundFlags);
}

// The object thrown with the carrier's default throw.
void Drop(CreaturesMove_G* m) {
  if (ObjectThrow_K* c = Carried(m)) Objects().StopCarryObject(*c, false, false, -1.0f);
}

bool NodeHidden(Node_K* n) { return n && (n->GetFlag() & Node_K::NF_HIDDEN); }

// Also false when nothing is carried, so the callers test Carried first.
bool CarriedHidden(CreaturesMove_G* m) {
  ObjectThrow_K* c = Carried(m);
  return c && NodeHidden(c->GetNode(0).GetPtr());
}

// The caught object's agent, while it resolves.
Agent_K* Pending(CreaturesMove_G* m) { return dynamic_cast<Agent_K*>(ResolveHandle_K(m->pendingCarryObject)); }

// The animation of a state by the object's kind: the first flag of the
// state's order that the object has, else the plain one.
struct KindAnim {
  unsigned long flag;
  long anim;
};
struct StateAnims {
  // Searched in order, so the position of a flag is its priority. A zero flag marks an unused
  // entry.
  KindAnim kinds[5];
  long plain;
};
const StateAnims kStartAnims{{{kHide, 179}, {kBaton, 172}, {kFly, 198}, {kSmall, 204}, {kChili, 211}}, 190};
const StateAnims kPickUpAnims{{{kHide, 187}, {kBaton, 188}, {kFly, 199}, {kSmall, 205}, {kChili, 212}}, 189};
const StateAnims kEndAnims{{{kBaton, 175}, {kHide, 183}, {kFly, 202}, {kSmall, 208}, {kChili, 215}}, 192};
// There is no entry for kFly here, so such an object backs away with the plain animation 195.
const StateAnims kEndBackAnims{{{kBaton, 197}, {kHide, 196}, {kSmall, 209}, {kChili, 216}, {0, 0}}, 195};
const StateAnims kEndDropAnims{{{kBaton, 176}, {kHide, 184}, {kFly, 203}, {kSmall, 210}, {kChili, 217}}, 193};
const StateAnims kWalkAnims{{{kHide, 180}, {kBaton, 173}, {kFly, 201}, {kSmall, 206}, {kChili, 213}}, 194};
const StateAnims kWaitAnims{{{kHide, 181}, {kBaton, 174}, {kFly, 200}, {kSmall, 207}, {kChili, 214}}, 191};

// For an object with both kHide and kBaton, kStartAnims gives 179 because kHide comes first, while
// kEndAnims gives 175 because kBaton does.
long AnimFor(const StateAnims& t, unsigned long kind) {
  for (const KindAnim& k : t.kinds)
    if (k.flag && (kind & k.flag)) return k.anim;
  return t.plain;
}

// The first frame of an ordinary carry state: its animation by the carried
// object's kind; false (gone to WAIT) when nothing is carried.
bool StartCarried(CreaturesMove_G* m, const StateAnims& anims) {
  // StateGoTo's nonzero result is negated to false, which tells the caller to return instead of
  // going on in a state it has just left.
  PST_TOOLS_InitNormalState(m);
  if (!Carried(m)) return !StateGoTo(m, WAIT);
  PST_TOOLS_SetAnim(m, AnimFor(anims, PST_TOOLS_CarriedKindFlags(m)));
  return true;
}

bool EnemyHit(CreaturesMove_G* m) {
  if (!PST_DoesImpactEnemy(m)) return false;
  // Dropped before the change, so the impact state starts with empty hands.
  Drop(m);
  return StateGoTo(m, IMPACTENEMIES);
}

bool PlayerHit(CreaturesMove_G* m, bool walking) {
  // Can be false despite an impact: a shield that holds lets the current state carry on.
  return PST_DoesImpactPlayer(m) && PST_TOOLS_CarryHit(m, walking, false);
}

// Dropped when the creature has fallen beyond the tunable below the last
// ground it stood on; true when it went to FALL.
bool FallRule(CreaturesMove_G* m) {
  // On the ground the reference height follows the creature, so stairs and slopes never add up to
  // a fall.
  if (PST_TOOLS_IsGroundUnderFeetNow(m)) {
    m->fallTopHeight = m->framePos.y;
    return false;
  }
  if (!(m->fallTopHeight - m->framePos.y > m->Tunable(112)) || !PST_TOOLS_IsFalling(m, true)) return false;
  Drop(m);
  StateGoTo(m, FALL);
  return true;
}

bool IsStanding(CreaturesMove_G* m) { return Flat(m->effectiveSpeed).GetNorm2() < kTiny; }

// The carried walk by the ground under the creature.
void CarryWalking(CreaturesMove_G* m, float dt, PCommand_K& command) {
  // Kept because the branches below overwrite watchSpeed, while the smoothing at the end has to
  // start from last frame's value. stateValue records the ground: 0 ordinary, 1 skid, 2 sticky.
  const Vec3f before = m->watchSpeed;
  const bool searching = PST_DoesSmelloSearch(m, dt, command);
  // Tested first, so sticky ground wins where both kinds are reported.
  if (PST_Tools_IsSkickyUnder(m)) {
    m->stateValue = 2;
    float wade = 0.0f;
    PST_Tools_GroundTunables(m, 80, 1, &wade, kStickyTunablesBit, "sticky walk");
    // A push weaker than 0.2 does not move the creature at all; a stronger one is scaled by the
    // ground's factor.
    const Vec3f v = m->runForce.GetNorm() >= 0.2f ? m->runForce * wade : VEC3F_NULL;
    if (searching)
      PST_TOOLS_ResetHSpeed(m, dt);
    else
      m->SetTotalSpeed(v);
    m->watchSpeed = v;
    PST_TOOLS_SetAnimSpeed(m, 0.5f);
  } else if (float skid[5]; PST_Tools_IsSkidUnder(m) &&
                            PST_Tools_GroundTunables(m, 70, 5, skid, kSkidTunablesBit, "skid")) {
    const float drag = skid[0], steer = skid[1], gravity = skid[2], againstSlowDown = skid[4];
    // Already skidding: the slide speed is pulled toward the real movement, so speed lost against
    // an obstacle is not kept. On the first skid frame the drag starts from zero instead and
    // builds up.
    if (m->stateValue == 1) {
      m->slideSpeed = StateSmoothToward(m->slideSpeed, m->effectiveSpeed, 1.2f, dt);
    } else {
      m->stateMarkTime = 0.5f;
      m->skidDrag = 0.0f;
    }
    // Written as a power of dt so that the result does not depend on the frame rate: one step of
    // 0.033 s covers about 0.167 of the gap, and one of 0.066 s about 0.306, the same as two short
    // steps.
    const float share = 1.0f - std::pow(1.2f, -dt / 0.033f);
    // Snaps to the target within 0.001, which smoothing alone would only approach.
    m->skidDrag = std::fabs(drag - m->skidDrag) < 0.001f ? drag : m->skidDrag + (drag - m->skidDrag) * share;
    m->stateValue = 1;
    // Gravity pulls down and drag works against the slide; the player's push is added on top,
    // except during a search, when the creature just slides on.
    Vec3f force = VEC3F_DOWN * gravity - m->slideSpeed * m->skidDrag;
    if (!searching) force += m->runForce * (1.1f * steer);
    m->slideForce = force;
    m->slideSpeed += force * dt;
    m->SetTotalSpeed(m->slideSpeed);
    if (m->runForce.GetNorm() > 0.1f) {
      // The dot product is negative when the push opposes the slide, and the legs then run faster:
      // with d = -2 and a factor of 0.5 the animation plays at double speed.
      const float d = m->slideSpeed * m->runForce;
      PST_TOOLS_SetAnimSpeed(m, d < 0.0f ? 1.0f - d * againstSlowDown : 1.0f);
      m->watchSpeed = m->runForce;
    } else {
      m->watchSpeed = Front(m);
    }
  } else {
    m->stateValue = 0;
    m->stateMarkTime = 0.5f;
    m->slideForce = VEC3F_NULL;
    // Keeps the slide speed equal to the real horizontal movement, so a creature stepping onto
    // skid ground goes on with its momentum.
    m->slideSpeed = Flat(m->verySmoothEffectiveSpeed);
    if (searching)
      PST_TOOLS_ResetHSpeed(m, dt);
    else
      PST_TOOLS_UpdateWalkSpeed(m, dt, 1.0f);
    Creatures_G* c = StateCreature(m);
    const float animSpeed = c ? c->GetRunAnimSpeed() : 1.0f;
    // Ties the steps to the distance covered: moving at the animation's own speed gives 1, at half
    // of it 0.5. The test keeps a zero speed out of the division.
    if (animSpeed > kTiny) PST_TOOLS_SetAnimSpeed(m, HorizontalLength(m->effectiveSpeed) / animSpeed);
  }
  // Ordinary ground rearms this timer every frame, so the facing is always smoothed there. On
  // other ground it runs out within half a second, and the facing then follows directly.
  if (m->stateMarkTime > 0.0f) {
    m->stateMarkTime -= dt;
    m->watchSpeed = StateSmoothToward(before, m->watchSpeed, 1.2f, dt);
  }
}

// The swing's reach: the creatures it meets are hit, a trap's hit breaks
// the stick at the swing's end, and the breakables along it break.
void StickHit(CreaturesMove_G* m, ObjectThrow_K& carried) {
  // Both bone indices must exist, so a skeleton needs more than 72 bones for its swing to hit
  // anything.
  if (m->GetSkelBoneCount() <= kStickBoneB) return;
  const Vec3f a = m->GetBoneOrgPosInWorld(kStickBoneA), b = m->GetBoneOrgPosInWorld(kStickBoneB);
  Vec3f d = Flat(a - b);
  // If the bones stand one above the other, the direction stays almost zero and the hit point
  // falls close to the body.
  if (d.GetNorm2() > kTiny) d.Normalize();
  const float length = Objects().GetCarriedStickLength(carried);
  // Written as a negation so that a NaN length is refused along with zero and negative ones.
  if (!(length > 0.0f)) return;
  // The point tested lies at nine tenths of the stick's length and half the creature's height; a
  // stick of length 1 hits around 0.9 from the body.
  const Vec3f hit = m->framePos + d * (0.9f * length) + VEC3F_UP * (0.5f * StatePersoHeight(m));
  for (long i = 0; i < Creatures_G::GetAgentCount(); ++i) {
    Creatures_G* c = Creatures_G::GetIndAgent(i);
    CreaturesMove_G* victim = c ? c->MoveCache : nullptr;
    // The swinger and all players are passed over, so a stick never hurts a player.
    if (!victim || victim == m || c->IsPlayer()) continue;
    victim->UpdateFastPtrs();
    if (!victim->nodePtr) continue;
    const Vec3f at = victim->nodePtr->GetWorldTranslation() + VEC3F_UP * (0.5f * c->GetPersoHeight());
    // Squared distances are compared, so the limit is 0.04 for a reach of 0.2.
    if ((at - hit).GetNorm2() > kStickReach * kStickReach) continue;
    // The swing is tested every frame, so the sound is not started again while it still plays.
    if (m->agentPtr && !m->agentPtr->GetSoundIsPlaying(kSoundStickHit)) Sound(m, kSoundStickHit);
    // The victim is only marked here, with its push direction and damage; apart from the trap case
    // below, reacting is left to its own states.
    victim->eventFlags |= kStickHitEvent;
    Vec3f away = Flat(victim->nodePtr->GetWorldTranslation() - m->framePos);
    if (away.GetNorm2() > kTiny) away.Normalize();
    victim->hitVector = away;
    victim->hitDamage = 1.0f;
    if (victim->CurrentCommandKind() == kTrapCommand) {
      // Read when the swing state is left, so the stick lasts until then and can still hit others.
      m->stateByte = 1;
      victim->ForceCurrentState(IMPACTENEMIES);
    }
  }
  // Starts at the creature's own x and z but at the height of the first stick bone, so breakables
  // are hit where the stick is, not at the feet.
  const Vec3f from(m->framePos.x, a.y, m->framePos.z);
  Objects().StickHitBreakables(Segment_K(from, d, length), *m);
}

}  // namespace

unsigned long PST_TOOLS_CarriedKindFlags(CreaturesMove_G* mover) {
  ObjectThrow_K* c = Carried(mover);
  return c ? Objects().GetCarriedKindFlags(*c) : 0;
}

long PST_TOOLS_CheckCarryObject(CreaturesMove_G* mover, PCommand_K& command) {
  // With something in hand, 1 means let go and 2 means keep. Falling is tested first, so a button
  // pressed in the air does not start a throw.
  if (Carried(mover)) {
    if (PST_TOOLS_IsFalling(mover, true)) return 2;
    if (command.buttons[PCommand_K::FIGHT].pressed) return 1;
    // A baton is not released by CONTEXT, only by FIGHT.
    if (PST_TOOLS_CarriedKindFlags(mover) & kBaton) return 2;
    if (command.buttons[PCommand_K::CONTEXT].pressed) return 1;
    return 2;
  }
  // With empty hands 1 means no request, not a release, so callers that read 1 as a release make
  // sure first that something is carried.
  if (!command.buttons[PCommand_K::CONTEXT].pressed) return 1;
  const float reach = mover->Tunable(41);
  if (!std::isfinite(reach)) return 2;
  return Objects().GrabCarryObject(Front(mover) * reach, *mover);
}

bool PST_DoesUseStick(CreaturesMove_G* mover, PCommand_K& command) {
  return StateIsPlayer(mover) && Carried(mover) && (PST_TOOLS_CarriedKindFlags(mover) & kBaton) &&
         PST_TOOLS_DoesPunch(mover, command);
}

bool PST_DoesUseHide(CreaturesMove_G* mover, PCommand_K&) {
  return StateIsPlayer(mover) && Carried(mover) && (PST_TOOLS_CarriedKindFlags(mover) & kHide);
}

// True means the state has changed and the caller must return; false means the hit was absorbed
// or, with coverOnly, that there is no cover to take it.
bool PST_TOOLS_CarryHit(CreaturesMove_G* mover, bool walking, bool coverOnly) {
  CreaturesMove_G* m = mover;
  ObjectThrow_K* c = Carried(m);
  const unsigned long kind = PST_TOOLS_CarriedKindFlags(m);
  if (c && (kind & kHide)) {
    if (!(kind & kShield)) {
      // The cover takes the hit in the creature's place, and breaks.
      Objects().StopCarryObject(*c, false, true, -1.0f);
      ObjectSound(*c, kSoundCoverHit);
      m->UpdateFastPtrs();
      if (m->nodePtr) {
        const Vec3f at = m->framePos + VEC3F_UP * 0.25f;
        CreatureGameServices_G::Get().PlayParticle("FX_Break_Hide", *m->nodePtr, m->agentPtr, -1, true, &at);
      }
      // Cleared so that WAIT does not react to a hit the cover has already taken.
      m->eventFlags &= ~kImpactEvents;
      return StateGoTo(m, WAIT);
    }
    ObjectSound(*c, kSoundCoverHit);
    const uint32_t breakers = walking ? kShieldBreakersWalking : kShieldBreakers;
    // A shield holds unless the strong hit or one of the breaker bits is set; walking adds the bit
    // 0x04000000 to those that get through. When it holds, the object stays in hand and the state
    // goes on.
    if (!(m->eventFlags & kStrongHit) && !(static_cast<uint32_t>(m->eventFlags) & breakers)) return false;
    Drop(m);
    return StateGoTo(m, IMPACT);
  }
  if (coverOnly) return false;
  // With this bit the stored hit direction is replaced by one worked out from the creature's own
  // rotation.
  if (m->eventFlags & kHitFromBehind) m->hitVector = m->GetRot(0).Conjugate() * VEC3F_FRONT;
  Drop(m);
  return StateGoTo(m, IMPACT);
}

bool PST_TOOLS_IsThrowBlocked(CreaturesMove_G* mover, ObjectThrow_K& carried) {
  CreaturesMove_G* m = mover;
  m->UpdateFastPtrs();
  Node_K* me = m->nodePtr;
  Node_K* object = carried.GetNode(0).GetPtr();
  World_K* world = me && gCore->WorldMgr ? gCore->WorldMgr->GetWorld(me->GetWorldId()) : nullptr;
  // Without both nodes and a world nothing can be tested, and the throw counts as free.
  if (!me || !object || !world) return false;
  // Remembered so that only a flag that was set is set again at the end.
  const uint32_t mine = me->GetFlag() & Node_K::NF_COLLIDABLE, its = object->GetFlag() & Node_K::NF_COLLIDABLE;
  // Creature and object lie in the tested space and would block themselves. From here on there
  // must be no early return, or both would stay without collision.
  me->SpatialNode_K::DisableFlag(Node_K::NF_COLLIDABLE);
  object->SpatialNode_K::DisableFlag(Node_K::NF_COLLIDABLE);

  const float radius = Objects().GetCarriedRadius(carried);
  const Vec3f front = Front(m);
  const Vec3f at = object->GetWorldTranslation();
  // The sphere's lowest point sits 0.05 above the creature's position, so level ground does not
  // count as an obstacle: a radius of 0.2 puts the centre 0.25 up.
  const Sphere_K room(Vec3f(at.x + front.x * 0.05f, me->GetWorldTranslation().y + radius + 0.05f,
                            at.z + front.z * 0.05f),
                      radius);
  // From the middle of the body: its ground sphere, else half its height up.
  Vec3f from = me->GetWorldTranslation() + VEC3F_UP * (0.5f * StatePersoHeight(m));
  long cursor = 0;
  if (auto* lod = dynamic_cast<Lod_K*>(me->GetObject()))
    if (const SphereCol_K* durl = lod->ItSphere(cursor, Name_K("DURL")))
      from = me->GetWorldMatrix().TransformPoint(durl->sphere.center);
  bool blocked = false;
  const Vec3f way = room.center - from;
  // The line finds a thin wall between body and release point, which the sphere beyond it could
  // miss. A line of almost no length is skipped.
  if (way.GetNorm2() > kTiny) {
    ColLineResult_K hit;
    blocked = world->GetCollisionLines(Segment_K(from, room.center), hit, kThrowRoomMask, 0);
  }
  if (!blocked) {
    ColSphereResultArray_K contacts;
    blocked = world->GetCollisionSphere(room, contacts, kThrowRoomMask, 0) && contacts.GetSize() > 0;
  }
  if (mine) me->SpatialNode_K::EnableFlag(Node_K::NF_COLLIDABLE);
  if (its) object->SpatialNode_K::EnableFlag(Node_K::NF_COLLIDABLE);
  return blocked;
}

int32_t PST_Func_CarryStart(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    // A hit on the way up forgets the object; so does one that another
    // mover took meanwhile (two creatures reaching for the same one).
    Agent_K* object = Pending(m);
    // While a state is being left, currentState already holds the next one, which shows whether a
    // hit ended the reach.
    const bool hit = m->currentState == IMPACT || m->currentState == IMPACTENEMIES;
    if (object && !hit && !NodeHidden(object->GetNode().GetPtr()) && !Carried(m) &&
        !Objects().IsObjectCarried(*object))
      Objects().CarryObject(*object, *m);
    // Cleared on every way out, attached or not, so a later start cannot pick up an old object.
    m->pendingCarryObject = BaseObject_KHdl();
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    Sound(m, kSoundPickUp);
    Agent_K* object = Pending(m);
    // The object may have vanished since it was chosen.
    if (!object) return StateGoTo(m, WAIT);
    PST_TOOLS_SetAnim(m, AnimFor(kStartAnims, Objects().GetObjectKindFlags(*object)));
    if (Node_K* n = object->GetNode().GetPtr()) m->SetPositionToFace(n->GetWorldTranslation());
    if (StateIsPlayer(m) && m->agentPtr) CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "CATCH_OBJ");
    m->SetTotalSpeed(VEC3F_NULL);
    m->animDuration = PST_GETCURANIMDURATION(m);
  }
  // Nothing is attached yet, so these exits need no drop.
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (PST_DoesImpactEnemy(m)) return StateGoTo(m, IMPACTENEMIES);
  // Leaving for CARRYPICKUP runs the branch above that attaches the object, which the pick-up
  // state needs on its first frame.
  if (m->timeInState > m->animDuration) return StateGoTo(m, CARRYPICKUP);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 1;
}

int32_t PST_Func_CarryPickUp(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    if (!StartCarried(m, kPickUpAnims)) return 1;
    m->SetTotalSpeed(VEC3F_NULL);
    m->animDuration = PST_GETCURANIMDURATION(m);
  }
  if (PST_DoesImpactPlayer(m)) {
    // The object can be lost after the first frame, and with empty hands the hit is an ordinary
    // one.
    if (!Carried(m)) return StateGoTo(m, IMPACT);
    if (PST_TOOLS_CarryHit(m, false, false)) return 1;
  }
  if (EnemyHit(m)) return 1;
  // A player with a hide object goes straight under it; everyone else stands and waits.
  if (m->timeInState > m->animDuration) return StateGoTo(m, PST_DoesUseHide(m, command) ? CARRYHIDE : CARRYWAIT);
  m->SetTotalSpeed(VEC3F_NULL);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 1;
}

int32_t PST_Func_CarryEnd(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    ObjectThrow_K* c = Carried(m);
    if (!c) return StateGoTo(m, WAIT);
    // Room is tested before the animation starts, and again each time the creature comes back from
    // backing away.
    if (PST_TOOLS_IsThrowBlocked(m, *c)) return StateGoTo(m, CARRYENDBACK);
    PST_TOOLS_SetAnim(m, AnimFor(kEndAnims, PST_TOOLS_CarriedKindFlags(m)));
    m->animDuration = PST_GETCURANIMDURATION(m);
    m->SetTotalSpeed(VEC3F_NULL);
  }
  // Tested before the hits, so on the last frame the release goes ahead. The object itself leaves
  // the hands in the next state.
  if (m->timeInState >= m->animDuration) return StateGoTo(m, CARRYENDDROP);
  if (PlayerHit(m, false) || EnemyHit(m)) return 1;
  m->SetTotalSpeed(VEC3F_NULL);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 1;
}

int32_t PST_Func_CarryEndBack(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    if (!StartCarried(m, kEndBackAnims)) return 1;
    // The time spent backing away adds up until a new throw is asked for.
    if (m->carryBackTime > kBackGiveUp) return StateGoTo(m, CARRYWAIT);
    m->animDuration = PST_GETCURANIMDURATION(m);
    // The direction is fixed on entry, so a turn during the animation does not bend the path.
    m->stateVector = Front(m);
  }
  m->carryBackTime += dt;
  // Looks for ground just behind the heels, from 0.1 above the creature's height to 0.1 below it.
  // Finding none ends the retreat, so the creature does not back over an edge.
  const Vec3f behind = m->framePos + VEC3F_UP * 0.1f - HorizontalFacing(m) * 0.05f;
  if (!m->GetCollisionLinesGround(Segment_K(behind, VEC3F_DOWN, 0.2f), nullptr, nullptr, false, nullptr))
    return StateGoTo(m, CARRYWAIT);
  if (m->timeInState >= m->animDuration) return StateGoTo(m, CARRYEND);
  if (PlayerHit(m, false) || EnemyHit(m)) return 1;
  PST_TOOLS_ForceHSpeed(m, dt, m->stateVector * kBackSpeed, true);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 1;
}

int32_t PST_Func_CarryEndDrop(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    if (!StartCarried(m, kEndDropAnims)) return 1;
    // Comes after StartCarried, which needs the object still in hand to choose the animation by
    // its kind.
    Drop(m);
    m->animDuration = PST_GETCURANIMDURATION(m);
    m->SetTotalSpeed(VEC3F_NULL);
  }
  if (m->timeInState >= m->animDuration) return StateGoTo(m, WAIT);
  // The hands are empty by now, so hits go directly to the impact states.
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (PST_DoesImpactEnemy(m)) return StateGoTo(m, IMPACTENEMIES);
  m->SetTotalSpeed(VEC3F_NULL);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 1;
}

int32_t PST_Func_CarryWalk(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    if (!StartCarried(m, kWalkAnims)) return 1;
    m->slideForce = VEC3F_NULL;
    m->slideSpeed = Flat(m->verySmoothEffectiveSpeed);
    m->SetTotalSpeed(VEC3F_NULL);
    m->fallTopHeight = m->framePos.y;
    m->stateValue = 0;
    m->stateMarkTime = 0.5f;
  }
  if (!Carried(m)) return StateGoTo(m, WAIT);
  // An object whose node was hidden while carried is let go, and the creature returns to WAIT.
  if (CarriedHidden(m)) {
    Drop(m);
    return StateGoTo(m, WAIT);
  }
  if (PST_DoesFly(m, command)) return StateGoTo(m, FLY);
  if (PST_DoesUseStick(m, command)) return StateGoTo(m, CARRYUSESTICK);
  if (FallRule(m)) return 0;
  // Stopping is judged by the real speed, so a creature held by a wall goes back to waiting even
  // while it is pushed.
  if (PST_TOOLS_IsGroundUnderFeetNow(m) && HorizontalLength(m->effectiveSpeed) < 0.01f)
    return StateGoTo(m, PST_DoesUseHide(m, command) ? CARRYHIDE : CARRYWAIT);
  if (PST_TOOLS_CheckCarryObject(m, command) == 1) {
    // A new request gets the full time for backing away.
    m->carryBackTime = 0.0f;
    return StateGoTo(m, CARRYEND);
  }
  if (PST_TOOLS_DoesAttackThief(m)) return StateGoTo(m, ATTACKTHIEF);
  if (m->eventFlags & kHiddenEnemyHit) return StateGoTo(m, IMPACTHIDE);
  if (PlayerHit(m, true) || EnemyHit(m)) return 1;
  // Moves only after all the exits, so a frame that changes state does not also walk.
  CarryWalking(m, dt, command);
  PST_TOOLS_ManageEffects(m, dt, kWalkEffects);
  return 1;
}

int32_t PST_Func_CarryWait(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    if (!StartCarried(m, kWaitAnims)) return 1;
    m->SetTotalSpeed(VEC3F_NULL);
    m->fallTopHeight = m->framePos.y;
  }
  if (!Carried(m)) return StateGoTo(m, WAIT);
  if (StateIsPlayer(m) && m->timeInState > kIdleDialogAfter && m->agentPtr)
    CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "NO_EVENT");
  if (PST_DoesSmelloSearch(m, dt, command)) return StateGoTo(m, SMELLOSEARCH);
  if (CarriedHidden(m)) {
    Drop(m);
    return StateGoTo(m, WAIT);
  }
  if (PST_DoesUseStick(m, command)) return StateGoTo(m, CARRYUSESTICK);
  if (PST_TOOLS_DoesAttackThief(m)) return StateGoTo(m, ATTACKTHIEF);
  if (PST_TOOLS_CheckCarryObject(m, command) == 1) {
    m->carryBackTime = 0.0f;
    return StateGoTo(m, CARRYEND);
  }
  // A player's hide object never stays in this state; waiting with one means hiding under it.
  if (PST_DoesUseHide(m, command)) return StateGoTo(m, CARRYHIDE);
  if (EnemyHit(m)) return 1;
  if (m->eventFlags & kHiddenEnemyHit) return StateGoTo(m, IMPACTHIDE);
  if (PlayerHit(m, false)) return 1;
  // Runs before the test below, which reads watchSpeed to decide whether to start walking.
  PST_TOOLS_UpdateWalkSpeed(m, dt, 1.0f);
  if (FallRule(m)) return 0;
  if (PST_TOOLS_IsGroundUnderFeetNow(m) && HorizontalLength(m->watchSpeed) > 0.05f * m->GetRunSpeed())
    return StateGoTo(m, CARRYWALK);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 1;
}

int32_t PST_Func_CarryUseStick(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    // A swing that hit a trap broke the stick.
    if (m->stateByte && Carried(m)) {
      // The node is fetched before the drop, because afterwards the carrying handle no longer
      // leads to it.
      Node_K* stick = Carried(m)->GetNode(0).GetPtr();
      Drop(m);
      if (stick) stick->Hide(false);
    }
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    // Chosen once, at the start; the movement below goes by this animation, so a swing begun
    // standing stays in place even if the player pushes.
    PST_TOOLS_SetAnim(m, IsStanding(m) ? kAnimStickStand : kAnimStickWalk);
    m->animDuration = PST_GETCURANIMDURATION(m);
    m->statePoint = VEC3F_NULL;
    m->stateByte = 0;
    Sound(m, kSoundSwing);
  }
  ObjectThrow_K* c = Carried(m);
  // CARRYWAIT goes on to WAIT by itself when nothing is carried.
  if (!c) return StateGoTo(m, CARRYWAIT);
  if (m->timeInState > m->animDuration) return StateGoTo(m, CARRYWAIT);
  if (PST_TOOLS_IsFalling(m, true)) {
    Drop(m);
    StateGoTo(m, FALL);
    return 0;
  }
  // While either swing-proof bit is set, no player impact is looked at and the swing goes on.
  if (!(m->eventFlags & kSwingProofEvents) && PST_DoesImpactPlayer(m)) {
    Drop(m);
    return StateGoTo(m, IMPACT);
  }
  StickHit(m, *c);
  if (m->currentAnim == kAnimStickWalk) {
    // On such ground the swing keeps its recent speed along the facing, instead of using the
    // ordinary walk.
    if (PST_Tools_IsSkidUnder(m) || PST_Tools_IsSkickyUnder(m))
      PST_TOOLS_ForceHSpeed(m, dt, HorizontalFacing(m) * HorizontalLength(m->verySmoothEffectiveSpeed), false);
    else
      PST_TOOLS_UpdateWalkSpeed(m, dt, 1.0f);
  } else {
    PST_TOOLS_ResetHSpeed(m, dt);
  }
  PST_TOOLS_ManageEffects(m, dt, kWalkEffects);
  return 1;
}

int32_t PST_Func_CarryHide(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    // Coming from the pick-up the object is already overhead, so the move of getting under it is
    // skipped.
    PST_TOOLS_SetAnim(m, m->previousState == CARRYPICKUP ? kAnimHidden : kAnimHideUnder);
    m->animEndTime = PST_GETCURANIMDURATION(m);
  }
  // The cover gone (thief, respawn), there is nothing to hide under.
  if (!Carried(m)) return StateGoTo(m, WAIT);
  if (PST_TOOLS_CheckCarryObject(m, command) == 1) {
    m->carryBackTime = 0.0f;
    return StateGoTo(m, CARRYEND);
  }
  // Only the cover can answer the hit here: a plain one breaks and ends the state, a shield may
  // hold and leave the creature hidden.
  if (PST_DoesImpactPlayer(m) && PST_TOOLS_CarryHit(m, false, true)) return 1;
  const bool moving = command.moveDir.GetNorm2() > kTiny;
  if (m->currentAnim == kAnimHideUnder) {
    if (m->timeInState > m->animEndTime) PST_TOOLS_SetAnim(m, kAnimHidden);
  } else if (m->currentAnim == kAnimHidden) {
    // Needs both a push and real movement, so a creature pushing against a wall stays hidden.
    if (moving && HorizontalLength(m->effectiveSpeed) >= 0.01f) {
      PST_TOOLS_SetAnim(m, kAnimHideOff);
      // timeInState goes on counting across animations, so the end is stored as a time in the
      // state: started at 2.0 s, a 0.5 s animation ends at 2.5.
      m->animDuration = m->timeInState + PST_GETCURANIMDURATION(m);
    }
  } else if (m->currentAnim == kAnimHideOff && m->timeInState > m->animDuration) {
    return StateGoTo(m, CARRYWALK);
  }
  if (PST_TOOLS_IsFalling(m, true)) {
    Drop(m);
    StateGoTo(m, FALL);
    return 0;
  }
  if (PST_DoesSmelloSearch(m, dt, command)) return StateGoTo(m, SMELLOSEARCH);
  // The creature stands still until it is fully under the cover; after that it moves as soon as it
  // is pushed, even before the animation changes.
  if (m->currentAnim == kAnimHideUnder && m->timeInState < m->animEndTime)
    PST_TOOLS_ResetHSpeed(m, dt);
  else if (moving)
    PST_TOOLS_UpdateWalkSpeed(m, dt, 1.0f);
  else
    PST_TOOLS_ResetHSpeed(m, dt);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 1;
}
