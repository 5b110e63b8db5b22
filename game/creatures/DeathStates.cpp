/*
 * Carries a creature from drowning or death back to play. Drowning leads after a second to
 * DEATHBLUR for a dead player, otherwise to CHECKPOINT; DEATHBLUR leads to DEATHEND and its
 * cut-scene, or to CHECKPOINT when the cut-scene cannot play; CHECKPOINT ends in WAIT. Each
 * function deals with leaving and returns, then sets up on the first frame, then does its work per
 * frame. The states share the mover's fields: stateByte means "return made" in CHECKPOINT but
 * "earlier cut-scene over" in DEATHBLUR, and deathCause picks the cut-scene.
 */
#include "game/creatures/DeathStates.h"

#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/WorldManager_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureLevelServices_G.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/StateHelpers.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kGrabWanted;
using creature_state_tools::Objects;

constexpr float kDrownTime = 1.0f;
constexpr float kCheckPointFadeOut = 0.3f, kCheckPointFadeIn = 0.5f;
constexpr float kDrownFade = 0.5f, kDeathFade = 1.0f;
constexpr float kDeathRtcDelay = 1.0f, kDeathEndDelay = 0.5f;
// A fade or a load that never ends does not hold the player for ever.
constexpr float kLongestWait = 10.0f;
constexpr long kDeathSound = 18;
constexpr long kCheckPointAnim = 1;
// The difficulty event of a drowning, its value and duration.
constexpr long kDrownEvent = 2;
constexpr float kDrownEventValue = 33.0f, kDrownEventTime = 180.0f;
constexpr long kChaseMission = 8;

const CreatureLevelServices_G& Level() { return CreatureLevelServices_G::Get(); }
const CreatureMissionServices_G& Missions() { return CreatureMissionServices_G::Get(); }
// Enters the state, restarting it when it is current.
int32_t Enter(CreaturesMove_G* m, MOVE_STATES s) { return StateGoTo(m, s); }

long DrownDamage(long difficulty) {
  switch (difficulty) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    default: return 1;
  }
}

void StopCollectables(CreaturesMove_G* m) {
  if (StateIsPlayer(m) && m->agentPtr) Objects().StopCollectablesFlyingTo(*m->agentPtr);
}

// The return to the checkpoint, once the screen is black; the collectables
// are stopped only when the return is made in time.
void ReturnToCheckPoint(CreaturesMove_G* m, bool stopCollectables) {
  // Marks the return as made, so neither a later frame nor the leaving branch makes it again.
  m->stateByte = 1;
  if (stopCollectables) StopCollectables(m);
  m->SetMyFuturePosAndRotToCheckPoint();
  m->SetTotalSpeed(VEC3F_NULL);
  Level().ResetPlayerCamera(*m);
  Objects().TellConditionsPlayerDied();
  PST_TOOLS_SetAnim(m, kCheckPointAnim);
  Level().StartFade(false, kCheckPointFadeIn);
  // The fade-in has just been started here, so the request raised on the first frame is withdrawn.
  m->fadeInOnWait = 0;
  Missions().PlayerDied(StateCreature(m));
}

// Back at the checkpoint nobody has seen the player.
void ForgetSight(CreaturesMove_G* m) {
  m->sightLevel = m->sightLevel2 = 0.0f;
  m->sightPageByte = m->sightPageBytePrev = 0;
  m->onSight.Flush();
  m->onDanger.Flush();
  CreatureGameServices_G::Get().RefreshSightPage();
}

const char* DeathRtcName(long cause) {
  // The chase mission overrides the cause: a drowning, cause 0, then gives DTH_HUMA instead of
  // DTH_DROW.
  if (CreatureMissionServices_G::Get().IsMissionActive(kChaseMission, nullptr)) return "DTH_HUMA";
  switch (cause) {
    case 0: return "DTH_DROW";
    case 1: return "DTH_HUMA";
    case 2: return "DTH_DOG";
    case 3: return "DTH_FALL";
    case 4: return "DTH_LONG";
    default: return "DTH_HEAL";
  }
}

// Null without a node or a world manager; PST_Func_DeathBlur then skips its test of whether the
// cut-scene can play.
World_K* WorldOf(CreaturesMove_G* m) {
  const Node_K* n = m->NodePtr();
  return n && gCore->WorldMgr ? gCore->WorldMgr->GetWorld(n->GetWorldId()) : nullptr;
}

void ReportEndlessWait(const char* state, const char* what) {
  ConsoleSink_K::PrintErrorString(0, "%s: %s still after %.0f s; the player goes on", state, what,
                                  static_cast<double>(kLongestWait));
}

}  // namespace

int32_t PST_Func_Drown(CreaturesMove_G* mover, float, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->groundFlags = 0;
    return 0;
  }
  if (m->isFirstFrame) {
    // Drowning ignores the pad, which freezes the player's interactions: its
    // damage goes straight to the health.
    if (StateIsPlayer(m)) Level().DecreaseHealth(DrownDamage(Level().GetDifficultyLevel()));
    // Cause 0 makes DeathRtcName pick DTH_DROW if this drowning kills the player.
    m->deathCause = 0;
    Level().AddDifficultyEvent(kDrownEvent, kDrownEventValue, kDrownEventTime);
    PST_TOOLS_InitNormalState(m);
    m->fadeInOnWait = 1;
    Level().StartFade(true, kDrownFade);
    if (Node_K* node = m->NodePtr())
      CreatureGameServices_G::Get().PlayParticle("Fx_plonge", *node, nullptr, -1, true, nullptr);
  }
  m->SetTotalSpeed(VEC3F_NULL);
  // The health was taken on the first frame, so IsPlayerDead now tells whether the drowning was
  // fatal. Creatures other than the player go to CHECKPOINT.
  if (m->timeInState > kDrownTime) {
    StopCollectables(m);
    if (StateIsPlayer(m) && Level().IsPlayerDead()) return Enter(m, DEATHBLUR);
    return Enter(m, CHECKPOINT);
  }
  return 0;
}

int32_t PST_Func_CheckPoint(CreaturesMove_G* mover, float, PCommand_K&) {
  CreaturesMove_G* m = mover;
  Creatures_G* c = StateCreature(m);
  if (m->isLeaving) {
    // Left before the screen was black: the return is made all the same.
    if (!m->stateByte) ReturnToCheckPoint(m, false);
    m->groundFlags = 0;
    Missions().ChaseDeathRTCWillEnd();
    return 0;
  }
  // A set CheckPointPending forces the return, as CancelCheckPoint is then not asked; it is
  // cleared below so that it forces one return.
  if (m->isFirstFrame) {
    // A cancelled return makes none when the state is left either, whatever
    // the state before left in the byte.
    if ((!c || !c->CheckPointPending) && Missions().CancelCheckPoint(c)) {
      m->stateByte = 1;
      return Enter(m, WAIT);
    }
    if (c) c->CheckPointPending = 0;
    Level().StartFade(true, kCheckPointFadeOut);
    m->stateByte = 0;
    m->fadeInOnWait = 1;
    // Drops the vertical speed but lets the horizontal motion run on until the return.
    m->SetTotalSpeed(Vec3f(m->totalSpeed.x, 0.0f, m->totalSpeed.z));
    m->DisableFlag(kGrabWanted);
    ForgetSight(m);
  }
  if (m->timeInState >= kCheckPointFadeOut && !m->stateByte) ReturnToCheckPoint(m, true);
  // Tested after the return, which has started the fade-in by then. Should the fade state be 0
  // earlier, the leaving branch still moves the creature.
  if (Level().GetFadeState() == 0) return Enter(m, WAIT);
  if (m->timeInState > kLongestWait) {
    ReportEndlessWait("CHECKPOINT", "the screen fades");
    return Enter(m, WAIT);
  }
  return 0;
}

int32_t PST_Func_DeathBlur(CreaturesMove_G* mover, float, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    Objects().TellConditionsPlayerDied();
    Level().ClearFadeAfterRtc();
    m->pendingDialogGroup = BaseObject_KHdl();
    m->dialogDelay = 0.0f;
    m->dialogCooldown = 0.0f;
    return 0;
  }
  World_K* world = WorldOf(m);
  if (m->isFirstFrame) {
    m->stateByte = 0;
    if (m->agentPtr) m->agentPtr->SetSound(kDeathSound, kSoundFlags);
    m->StopLastDialog();
  }
  // Waits for a cut-scene already running. The time in the state is not reset meanwhile, so
  // kDeathRtcDelay counts from the entry: if the wait ends at 3 s, PlayDeathRtc follows in the
  // same frame.
  if (!m->stateByte) {
    if (Level().IsPlayingRtc()) {
      Missions().ChaseDeathRTCWillStart();
    } else {
      m->stateByte = 1;
      StopCollectables(m);
      if (Level().HasInGameDatas())
        Level().StartFade(true, kDeathFade);
      Missions().ChaseDeathRTCWillStart();
      if (world && !Level().CanPlayDeathRtc(world)) {
        // DEATHEND takes the life on leaving; this path skips that state, so the life is taken
        // here.
        Level().DecreaseLife(1);
        return Enter(m, CHECKPOINT);
      }
    }
  }
  if (m->stateByte && m->timeInState > kDeathRtcDelay) {
    Level().PlayDeathRtc(DeathRtcName(m->deathCause));
    return Enter(m, DEATHEND);
  }
  m->SetTotalSpeed(VEC3F_NULL);
  return 1;
}

int32_t PST_Func_DeathEnd(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    Missions().ChaseDeathRTCWillEnd();
    Level().EndDeathRtc();
    Level().DecreaseLife(1);
    return 0;
  }
  // stateValue records that the endless wait was reported, which keeps the message to one per
  // stay.
  if (m->isFirstFrame) m->stateValue = 0;
  // The wait for the cut-scene's load is bounded: stateMarkTime counts it.
  if (m->isFirstFrame) m->stateMarkTime = 0.0f;
  if (Level().IsLoading()) {
    m->stateMarkTime += dt;
    if (m->stateMarkTime <= kLongestWait) {
      // Holds the clock at zero while loading, so kDeathEndDelay starts after the load. Past ten
      // seconds of loading the clock runs on, and the state can end about half a second later if
      // no cut-scene plays.
      m->timeInState = 0.0f;
    } else if (!m->stateValue) {
      m->stateValue = 1;
      ReportEndlessWait("DEATHEND", "console lines wait or a packed file is open");
    }
  }
  m->SetTotalSpeed(VEC3F_NULL);
  if (m->timeInState > kDeathEndDelay && !Level().IsPlayingRtc()) return Enter(m, CHECKPOINT);
  return 1;
}
