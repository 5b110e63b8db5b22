/*
 * Plays out the capture of a player: two camera shots when it is seen, then the hold in the
 * catcher's hand with shaking and timed hurts, then the run-off once a dog lets go. Each state
 * function handles leaving, the first frame and ordinary updates in turn, and changes state
 * through StateGoTo. The seen state stores catcherNode and stateVector, and the held state reads
 * them for the hand and the camera's side. Camera commands start from one base record, copied
 * before each change.
 */
#include "game/creatures/SeenByHumanStates.h"

#include <cmath>

#include "engine/agents/Agent_K.h"
#include "engine/agents/MovingAgent_K.h"
#include "engine/agents/ObjectThrow_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/program/Game_K.h"
#include "game/core/ExtScript_G.h"
#include "game/core/RtcScriptServices_G.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/SpeedIntegrators.h"
#include "game/creatures/StateHelpers.h"

namespace {

using creature_state_tools::kTiny2;
using creature_state_tools::Game;
using creature_state_tools::OwnPos;

// Camera commands.
enum : long {
  kCamCutScene = 6,
  kCamGame = 12,
  kCamOptionOn = 16,
  kCamOptionOff = 17,
  kCamPlace = 21,
  kCamAim = 22,
};
// Tunables.
enum : long {
  kImmunity = 226,
  kShakes = 227,
  kHurtInterval = 228,
  kShot1Ramp = 240,
  // The names from here count on from 240, up to 251 for kShot2ParamTo, so inserting or moving one
  // changes which tunable the later ones read.
  kShot1Hold,
  kShot1DistFrom,
  kShot1DistTo,
  kShot1ParamFrom,
  kShot1ParamTo,
  kShot2Ramp,
  kShot2Hold,
  kShot2DistFrom,
  kShot2DistTo,
  kShot2ParamFrom,
  kShot2ParamTo,
};
enum : long { kAnimSeen = 103, kAnimHeldByHuman = 104, kAnimHeldByDog = 106, kAnimReleasedByDog = 107 };
constexpr long kSoundSecondShot = 37;
constexpr uint64_t kSeenEffects = 0x0800000000000000ull;
constexpr uint32_t kGroundNoShots = 3;
constexpr float kShake = 0.8f;
// The hurt interval's factor by difficulty, easiest first.
constexpr float kDifficultyFactor[5] = {8.0f, 4.0f, 1.0f, 0.66f, 0.33f};

Game_K* GameOf(CreaturesMove_G* m) { return m->agentPtr ? m->agentPtr->GetGame().GetPtr() : nullptr; }

// Takes the record by value, so the pointer handed on leads to a copy and the caller's base record
// stays as it was.
void Send(CreaturesMove_G* m, long id, CAM_COMMUNICATION rec) { RtcScriptServices_G::Get().SendCAMCommand(GameOf(m), id, &rec); }

// Commands 6, 22 (aimed at the point) and, when asked, 16.
void AimCutSceneCamera(CreaturesMove_G* m, const CAM_COMMUNICATION& base, const Vec3f& at, bool option) {
  CAM_COMMUNICATION prepare = base;
  // Only command 6 goes out with these two floats at 0; the base keeps them at 1 for the commands
  // after it.
  prepare.floats[1] = prepare.floats[2] = 0.0f;
  Send(m, kCamCutScene, prepare);
  CAM_COMMUNICATION aim = base;
  aim.vectors[0] = at;
  Send(m, kCamAim, aim);
  if (option) Send(m, kCamOptionOn, base);
}

void PlaceCamera(CreaturesMove_G* m, const CAM_COMMUNICATION& base, const Vec3f& at, float parameter) {
  CAM_COMMUNICATION place = base;
  place.vectors[0] = at;
  place.floats[0] = parameter;
  place.secondByte = 1;
  Send(m, kCamPlace, place);
}

void GiveCameraBack(CreaturesMove_G* m, const CAM_COMMUNICATION& base) {
  Send(m, kCamOptionOff, base);
  CAM_COMMUNICATION back = base;
  back.secondByte = 1;
  Send(m, kCamGame, back);
}

Agent_K* GuardOf(const CreaturesMove_G* m) { return m->catcherGuard.GetPtr(); }
// A guard wins over an enemy when both handles resolve.
Agent_K* CatcherOf(const CreaturesMove_G* m) {
  Agent_K* guard = GuardOf(m);
  return guard ? guard : m->catcherEnemy.GetPtr();
}
Node_K* CatcherNodeOf(const CreaturesMove_G* m) {
  Agent_K* catcher = CatcherOf(m);
  return catcher ? catcher->GetNode().GetPtr() : nullptr;
}

// An enemy catcher gives false here, since only a guard is asked.
bool GuardKills(const CreaturesMove_G* m) {
  Agent_K* guard = GuardOf(m);
  return guard && Game().GuardKills(*guard);
}

bool CatcherIsDog(const CreaturesMove_G* m) {
  Node_K* node = CatcherNodeOf(m);
  char value[kExtWordSize] = {};
  // The call's result decides; the text read into value is not looked at.
  return node && EXT_Getparameter(node, "ISDOG", value);
}

void SetAlpha(Node_K* node, float alpha) {
  if (!node) return;
  if (ObjectDatas_K* datas = node->GetObjectDatas()) datas->SetDfltColorAlpha(alpha);
}

void Alphas(CreaturesMove_G* m, float own, float catcher) {
  SetAlpha(m->nodePtr ? m->nodePtr : m->NodePtr(), own);
  SetAlpha(CatcherNodeOf(m), catcher);
}

// The hand holding the player: the catcher node's hand link.
Vec3f Hand(CreaturesMove_G* m, Quat* rot = nullptr) {
  Vec3f pos = VEC3F_NULL;
  Quat r = QUAT_NULL;
  if (Node_K* node = m->catcherNode.GetPtr()) Game().GetCatcherHand(*node, pos, r);
  if (rot) *rot = r;
  return pos;
}

// A ramp of that time at or below 0 counts as finished.
float Ramp(float time, float rampTime) {
  const float k = rampTime > 0.0f ? time / rampTime : 1.0f;
  // The fourth root makes the move fast at first and slow at the end: a sixteenth of the ramp time
  // already gives 0.5, and from the full time on the result stays 1.
  return std::pow(k < 1.0f ? (k > 0.0f ? k : 0.0f) : 1.0f, 0.25f);
}

void DropCarried(CreaturesMove_G* m, bool strongThrow) {
  if (ObjectThrow_K* carried = m->GetCarrying().GetPtr())
    CreatureObjectServices_G::Get().StopCarryObject(*carried, strongThrow, false, -1.0f);
}

void Rumble(CreaturesMove_G* m) { Game().PlayVibration(m->GetPlayerId(), 1, 255); }

// Only players are seen and caught: anyone else goes back to waiting.
bool NotAPlayer(CreaturesMove_G* m) { return !m->isLeaving && !StateIsPlayer(m); }

}  // namespace

CAM_COMMUNICATION PST_CatchCameraRecord() {
  CAM_COMMUNICATION r;
  r.words[0] = 0;
  r.words[1] = 0;
  r.words[2] = 1;
  r.vectors[0] = VEC3F_NULL;
  r.floats[0] = 0.0f;
  r.floats[1] = 1.0f;
  r.floats[2] = 1.0f;
  r.secondByte = 0;
  return r;
}

// Keeps each creature in the list at most once: adding one already there or removing an absent one
// changes nothing.
void CreaturesMove_G::OnSightCreatures(bool add, Agent_K* creature) {
  if (!creature) return;
  const Agent_KHdl h(creature->GetHandle());
  for (long i = 0; i < onSight.GetSize(); ++i)
    if (onSight[i] == h) {
      if (!add) onSight.Remove(i);
      return;
    }
  if (add) onSight.Add(h);
}

void CreaturesMove_G::OnDangerCreatures(bool add, Agent_K* creature) {
  if (!creature) return;
  const Agent_KHdl h(creature->GetHandle());
  for (long i = 0; i < onDanger.GetSize(); ++i)
    if (onDanger[i] == h) {
      if (!add) onDanger.Remove(i);
      return;
    }
  if (add) onDanger.Add(h);
}

bool PST_IsSeenByHuman(CreaturesMove_G* m) {
  if (!StateIsPlayer(m) || m->sightLevel < 1.0f) return false;
  if (m->onSight.GetSize() > 0) return true;
  if (m->onDanger.GetSize() == 0) return false;
  // Danger alone counts only if every entry is a mover following a wandering spline. One handle
  // that no longer resolves, or one creature under another command, makes the answer false.
  for (long i = 0; i < m->onDanger.GetSize(); ++i) {
    auto* moving = dynamic_cast<MovingAgent_K*>(m->onDanger[i].GetPtr());
    auto* mover = moving ? dynamic_cast<CreaturesMove_G*>(moving->GetObjectMove().GetPtr()) : nullptr;
    if (!mover || mover->CurrentCommandKind() != PCOM_WANDERINGSPLINE) return false;
  }
  return true;
}

int32_t PST_Func_SeenByHuman(CreaturesMove_G* m, float dt, PCommand_K&) {
  // NotAPlayer is false while leaving, so the clean-up below still runs for a creature that is no
  // longer a player.
  if (NotAPlayer(m)) return StateGoTo(m, WAIT);
  const CAM_COMMUNICATION base = PST_CatchCameraRecord();
  if (m->isLeaving) {
    m->companionNode = Node_KHdl();
    m->groundFlags = 0;
    // By now currentState names the state being entered. The held state goes on with the cut-scene
    // camera, so the camera is given back only on the other ways out.
    if (m->currentState != CAUGHTBYHUMAN) GiveCameraBack(m, base);
    m->SetFireRunTime(0.0f);
    // Each shot hides either the player or the catcher, and leaving may happen during one, so both
    // are made visible again.
    Alphas(m, 1.0f, 1.0f);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    DropCarried(m, true);
    PST_TOOLS_SetAnim(m, kAnimSeen);
    if (Agent_K* guard = GuardOf(m)) {
      m->catcherNode = guard->GetNode();
      Game().CatchRat(*guard);
    } else if (Agent_K* enemy = m->catcherEnemy.GetPtr()) {
      m->catcherNode = enemy->GetNode();
      auto* moving = dynamic_cast<MovingAgent_K*>(enemy);
      if (auto* mover = moving ? dynamic_cast<CreaturesMove_G*>(moving->GetObjectMove().GetPtr()) : nullptr)
        mover->ForceCurrentState(SURPRISEDBYRATCAUGHT);
    } else {
      return StateGoTo(m, WAIT);
    }
    m->sightPageByte = 0;
    m->companionNode = m->catcherNode;
    // Emptying the gauge makes PST_IsSeenByHuman answer false until it has filled again.
    m->sightLevel = m->sightLevel2 = 0.0f;
    // Stays 0 until the second shot has played its sound, so that the sound plays once.
    m->stateByte = 0;
    Rumble(m);
    return 0;
  }

  // A catcher gone from the level (its node no longer resolves) holds no
  // one: the player is let go where it stands, not put at its missing hand.
  const Node_K* catcher = m->catcherNode.GetPtr();
  if (!catcher) return StateGoTo(m, WAIT);
  PST_TOOLS_ResetHSpeed(m, dt);
  PST_TOOLS_ManageEffects(m, dt, kSeenEffects);
  const Vec3f h = Hand(m);
  const float height = StatePersoHeight(m);
  const Vec3f own = OwnPos(m);
  const Vec3f p = own + VEC3F_UP * (0.8f * height);
  Vec3f d = p - h;
  if (d.GetNorm2() > kTiny2) d.Normalize();
  m->stateVector = d;
  const Vec3f f = catcher->GetRotInWorld() * VEC3F_FRONT;
  // With the player behind the catcher, or on this ground kind, both shots are skipped. The
  // catcher's facing then replaces the hand-to-player direction for the held state's camera.
  if (f * d < 0.0f || GroundKindOf(m->groundFlags) == kGroundNoShots) {
    m->stateVector = f;
    return StateGoTo(m, CAUGHTBYHUMAN);
  }
  m->SetMyPositionToFaceNow(catcher->GetWorldTranslation(), true, true);

  // Neither shot may put the camera lower than half a creature height above the creature's own
  // position.
  const float floorY = own.y + 0.5f * height;
  const float time = m->timeInState;
  const float shot1 = m->Tunable(kShot1Ramp) + m->Tunable(kShot1Hold);
  // Both limits count from the start of the state. With ramp 1 and hold 2, then ramp 0.5 and hold
  // 1, the first shot ends at 3 and the second at 4.5.
  const float shot2 = shot1 + m->Tunable(kShot2Ramp) + m->Tunable(kShot2Hold);
  if (time < shot1) {
    Alphas(m, 0.0f, 1.0f);
    AimCutSceneCamera(m, base, h, true);
    const float u = Ramp(time, m->Tunable(kShot1Ramp));
    // The camera stands on the player's side of the hand and looks back at it. For distances 2 to
    // 1, u = 0.5 puts it 1.5 away; during the hold u stays 1.
    Vec3f c = h + d * (m->Tunable(kShot1DistFrom) + u * (m->Tunable(kShot1DistTo) - m->Tunable(kShot1DistFrom)));
    if (GuardKills(m)) c += d * 0.15f;
    if (c.y < floorY) c.y = floorY;
    PlaceCamera(m, base, c,
                m->Tunable(kShot1ParamFrom) + u * (m->Tunable(kShot1ParamTo) - m->Tunable(kShot1ParamFrom)));
    return 0;
  }
  if (time < shot2) {
    Alphas(m, 1.0f, 0.0f);
    if (!m->stateByte) {
      m->stateByte = 1;
      if (m->agentPtr) Game().PlayCreatureSound(*m->agentPtr, kSoundSecondShot);
    }
    AimCutSceneCamera(m, base, p, false);
    const float v = Ramp(time - shot1, m->Tunable(kShot2Ramp));
    // The reverse view: the camera stands on the catcher's side of the player and looks at it,
    // with the ramp restarted from the end of the first shot.
    Vec3f c = p - d * (m->Tunable(kShot2DistFrom) + v * (m->Tunable(kShot2DistTo) - m->Tunable(kShot2DistFrom)));
    if (c.y < floorY) c.y = floorY;
    PlaceCamera(m, base, c,
                m->Tunable(kShot2ParamFrom) + v * (m->Tunable(kShot2ParamTo) - m->Tunable(kShot2ParamFrom)));
    return 0;
  }
  return StateGoTo(m, CAUGHTBYHUMAN);
}

int32_t PST_Func_CaughtByHuman(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (NotAPlayer(m)) return StateGoTo(m, WAIT);
  const CAM_COMMUNICATION base = PST_CatchCameraRecord();
  if (m->isLeaving) {
    m->companionNode = Node_KHdl();
    m->groundFlags = 0;
    // A capture by a guard that kills grants no immunity; after any other the player cannot simply
    // be left with a full-sight state, so released and the immunity are set on every way out.
    if (!GuardKills(m)) {
      m->sightImmunity = m->Tunable(kImmunity);
      m->released = 1;
    }
    // DEATHBLUR takes over with the cut-scene camera still in place.
    if (m->currentState != DEATHBLUR) GiveCameraBack(m, base);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    // stateValue counts the swings, stateByte tells which side the next one must go to, and
    // animDuration serves as the time since the last hurt.
    m->stateValue = 0;
    m->stateByte = 0;
    m->companionNode = m->catcherNode;
    m->animDuration = 0.0f;
    Vec3f v = m->stateVector;
    v.y = 0.0f;
    if (v.GetNorm2() > kTiny2) m->stateVector = v * (1.0f / v.GetNorm());
    // Flattened and then added to straight down, the direction points 45 degrees below level: (1,
    // 0, 0) becomes about (0.71, -0.71, 0). The length tests avoid dividing by zero when the
    // stored direction is vertical.
    const Vec3f down = m->stateVector + VEC3F_DOWN;
    if (down.GetNorm2() > kTiny2) m->stateVector = down * (1.0f / down.GetNorm());
    return 0;
  }

  if (!m->catcherNode.GetPtr()) return StateGoTo(m, WAIT);
  const bool dog = CatcherIsDog(m);
  PST_TOOLS_SwitchAnimNoSmooth(m, dog ? kAnimHeldByDog : kAnimHeldByHuman);
  Quat r;
  const Vec3f h = Hand(m, &r);
  AimCutSceneCamera(m, base, h, true);
  Vec3f c = h + m->stateVector * 0.5f;
  const float height = StatePersoHeight(m);
  // The direction points downwards, so the camera point starts about 0.35 under the hand; this
  // lifts it above the hand and leaves the sideways offset alone.
  if (c.y < h.y + 0.5f * height) c.y = h.y + 0.5f * height;
  PlaceCamera(m, base, c, base.floats[0]);

  // Hung from the hand, turned half round about the up axis.
  const Quat halfTurn(VEC3F_UP.x * std::sin(1.57f), VEC3F_UP.y * std::sin(1.57f), VEC3F_UP.z * std::sin(1.57f),
                      std::cos(1.57f));
  m->SetMyFuturePosAndRot(h, halfTurn * r, true);
  m->SetTotalSpeed(VEC3F_NULL);
  m->SetWatchTotalSpeed(VEC3F_NULL);
  PST_TOOLS_ManageEffects(m, dt, 0);

  // Only alternate swings past the threshold count.
  const float x = m->agentPtr ? Game().GetShakeValue(*m->agentPtr) : 0.0f;
  // The first swing must pass 0.8, the next -0.8, and so on in turn. Readings of 0.9, 0.9, -0.9
  // and 0.9 bring the count to 1, 1, 2 and 3.
  if (m->stateByte ? x < -kShake : x > kShake) {
    m->stateByte = m->stateByte ? 0 : 1;
    ++m->stateValue;
  }
  // The count must exceed the tunable, so a value of 10 needs 11 swings. Coming before the hurt,
  // this test lets a freeing swing spare the player a hurt due in the same update.
  if (static_cast<float>(m->stateValue) > m->Tunable(kShakes)) {
    if (dog) return StateGoTo(m, RELEASEDBYDOG);
    if (m->agentPtr) Game().WantGroupDialog(*m->agentPtr, "AFTER_HUMAN");
    return StateGoTo(m, WAIT);
  }
  m->animDuration += dt;
  long difficulty = Game().GetDifficulty();
  if (difficulty < 0) difficulty = 0;
  if (difficulty > 4) difficulty = 4;
  // The clamp above keeps the index inside the five factors. A tunable of 2 gives 16 seconds
  // between hurts at difficulty 0 and 0.66 at difficulty 4.
  const float interval = m->Tunable(kHurtInterval) * kDifficultyFactor[difficulty];
  if (m->animDuration >= interval) {
    // The timer restarts even when the cheat prevents the hurt.
    m->animDuration = 0.0f;
    if (!Game().IsHarmlessCheatOn() && m->agentPtr) {
      const bool dead = Game().HurtPlayer(*m->agentPtr);
      Rumble(m);
      m->deathCause = dog ? 2 : 1;
      Game().AddDifficultyEvent(0, 20.0f, 180.0f);
      if (dead) return StateGoTo(m, DEATHBLUR);
    }
  }
  return 0;
}

int32_t PST_Func_ReleasedByDog(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (NotAPlayer(m)) return StateGoTo(m, WAIT);
  if (m->isLeaving) {
    if (m->agentPtr) Game().WantGroupDialog(*m->agentPtr, "AFTER_DOG");
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    m->SetFireRunTime(0.0f);
    PST_TOOLS_SetAnim(m, kAnimReleasedByDog);
    m->animDuration = PST_TOOLS_GetAnimLength(m, kAnimReleasedByDog, 0.0f);
    Vec3f dir;
    m->GetPersoHDir(dir);
    m->stateVector = dir;
  }
  // The first frame falls through to here, so the run-off starts at once. Its speed covers 3 units
  // over the clip for a killing guard and 1.5 otherwise: 1.5 units in 0.5 seconds is a speed of 3.
  const bool kills = GuardKills(m);
  // A clip of no length runs off at once rather than at an endless speed.
  if (m->animDuration > 1e-6f)
    PST_TOOLS_ForceHSpeed(m, dt, m->stateVector * ((kills ? 3.0f : 1.5f) / m->animDuration), false);
  PST_TOOLS_ManageEffects(m, dt, 0);
  m->released = 1;
  // Replaces the full immunity given on leaving the hand with 0.3 of it, and renews it on each
  // update, so it does not run down during the clip.
  m->sightImmunity = 0.3f * m->Tunable(kImmunity);
  // Impacts cannot interrupt the run-off from a guard that kills.
  if (!kills && PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (m->timeInState > m->animDuration) return StateGoTo(m, RUN);
  return 0;
}
