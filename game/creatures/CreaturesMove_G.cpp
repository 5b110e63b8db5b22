#include "game/creatures/CreaturesMove_G.h"

#include "engine/core/ClassManager_K.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/BallStates.h"
#include "game/creatures/BeamRunStates.h"
#include "game/creatures/BumperStates.h"
#include "game/creatures/CarryStates.h"
#include "game/creatures/ControlPanelStates.h"
#include "game/creatures/DashStates.h"
#include "game/creatures/DeathStates.h"
#include "game/creatures/EnemyAttackStates.h"
#include "game/creatures/FishingStates.h"
#include "game/creatures/FlyStates.h"
#include "game/creatures/GrabStates.h"
#include "game/creatures/HiddenEnemyStates.h"
#include "game/creatures/ImpactStates.h"
#include "game/creatures/JumpStates.h"
#include "game/creatures/MissionActionStates.h"
#include "game/creatures/PointJumpStates.h"
#include "game/creatures/PoleStates.h"
#include "game/creatures/PunchStates.h"
#include "game/creatures/RopeStates.h"
#include "game/creatures/SeenByHumanStates.h"
#include "game/creatures/SkidStates.h"
#include "game/creatures/SlideStates.h"
#include "game/creatures/StickyStates.h"
#include "game/creatures/WaitStates.h"
#include "game/creatures/WalkStates.h"
#include "game/creatures/WallClimbStates.h"

// Every state's function, by id. The raft's states belong to the physics
// above; it binds them at start-up.
StateFuncSharedTab CreaturesMove_G::StateFuncTab = {
  {
    PST_Func_Init,
    PST_Func_Invalid,
    PST_Func_Wait,
    PST_Func_INACTIVE,
    PST_Func_TeleportFall,
    PST_Func_UturnByCommand,
    PST_Func_WaitRtc,
    PST_Func_Walk,
    PST_Func_Run,
    PST_Func_RunEnd,
    PST_Func_Fall,
    PST_Func_NearFall,
    PST_Func_RunUturnStart,
    PST_Func_RunUturnEnd,
    PST_Func_Repulsed,
    PST_Func_Dash,
    PST_Func_DashFall,
    PST_Func_DashBump,
    PST_Func_DashUturnStart,
    PST_Func_DashUturnEnd,
    PST_Func_Jump,
    PST_Func_DashJump,
    PST_Func_DegagJump,
    PST_Func_DoubleJump,
    PST_Func_Impact,
    PST_Func_ImpactEnemies,
    PST_Func_ImpactEjectEnemies,
    PST_Func_ImpactHide,
    PST_Func_ImpactWater,
    PST_Func_DeathEnemies,
    PST_Func_Dazed,
    PST_Func_SeenByHuman,
    PST_Func_CaughtByHuman,
    PST_Func_ReleasedByDog,
    PST_Func_ImpactFall,
    PST_Func_FireRun,
    PST_Func_SurprisedByRat,
    PST_Func_SurprisedByRatTurn,
    PST_Func_SurprisedByRatEnd,
    PST_Func_SurprisedByRatCaught,
    PST_Func_SurprisedByRatCaughtEnd,
    PST_Func_SurpriseThrowingGuard,
    PST_Func_PrepareThrowingGuard,
    PST_Func_ShootThrowingGuard,
    PST_Func_TauntThrowingGuard,
    PST_Func_CarryStart,
    PST_Func_CarryPickUp,
    PST_Func_CarryEnd,
    PST_Func_CarryEndBack,
    PST_Func_CarryEndDrop,
    PST_Func_CarryWalk,
    PST_Func_CarryWait,
    PST_Func_CarryUseStick,
    PST_Func_CarryHide,
    PST_Func_LandBall,
    PST_Func_LandBallEnd,
    PST_Func_BallWalking,
    PST_Func_LandRope,
    PST_Func_LandRopeJumpEnd,
    PST_Func_LandRopeJump,
    PST_Func_AggripRope,
    PST_Func_UpAggripRope,
    PST_Func_WaitRope,
    PST_Func_UturnRope,
    PST_Func_WalkRope,
    PST_Func_JumpRope,
    PST_Func_FallAggripRope,
    PST_Func_FlyLand,
    PST_Func_Fly,
    PST_Func_LandBeamRun,
    PST_Func_LandBeamRunJumpEnd,
    PST_Func_LandBeamRunJump,
    PST_Func_WaitBeamRun,
    PST_Func_WalkBeamRun,
    PST_Func_JumpBeamRun,
    PST_Func_UTurnBeamRun,
    PST_Func_GlisMove,
    PST_Func_GlisMoveImpact,
    PST_Func_GlisMoveOnObject,
    PST_Func_GlisJump,
    PST_Func_LandPointJump,
    PST_Func_LandPointJumpJump,
    PST_Func_LandPointJumpJumpEnd,
    PST_Func_WaitPointJump,
    PST_Func_JumpPointJump,
    PST_Func_Grab,
    PST_Func_Climb,
    PST_Func_PoleGrab,
    PST_Func_PoleLoop,
    PST_Func_PoleJump,
    PST_Func_PoleTurn,
    PST_Func_WallClimbWait,
    PST_Func_WallClimbMove,
    PST_Func_WallClimbGetUp,
    PST_Func_WallClimbGetDown,
    PST_Func_WallClimbLand,
    PST_Func_Notice,
    PST_Func_NearAttack,
    PST_Func_AttackSuccess,
    PST_Func_AttackThrow,
    PST_Func_AttackBounce,
    PST_Func_AttackCharge,
    PST_Func_AttackThief,
    PST_Func_AttackChargeImpact,
    PST_Func_AttackChargeSlide,
    PST_Func_HideWait,
    PST_Func_HideRattle,
    PST_Func_HideAttack,
    PST_Func_HideAttackEnd,
    PST_Func_HideDeath,
    PST_Func_HideDeathAnim,
    PST_Func_TapetteAttack,
    PST_Func_Punch,
    PST_Func_SkidWait,
    PST_Func_SkidRun,
    PST_Func_SkidJump,
    PST_Func_SkidDoubleJump,
    PST_Func_StickyWait,
    PST_Func_StickyRun,
    PST_Func_StickyJumpTry,
    PST_Func_Semaphore_Init,
    PST_Func_Semaphore_Core,
    PST_Func_PushLiftStart,
    PST_Func_PushLiftEnd,
    PST_Func_PushLiftCurrent,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    PST_Func_BumpersLink,
    PST_Func_BumpersEject,
    PST_Func_BumpersJump,
    PST_Func_BumpersCancel,
    PST_Func_ShootTarget_Init,
    PST_Func_Drown,
    PST_Func_ControlPanelWait,
    PST_Func_ControlPanelStrafLeft,
    PST_Func_ControlPanelStrafRight,
    PST_Func_ControlPanelActionLeft,
    PST_Func_ControlPanelActionRight,
    PST_Func_FishingWait,
    PST_Func_StaticWait,
    PST_Func_StaticAction,
    PST_Func_SmelloSearch,
    PST_Func_CheckPoint,
    PST_Func_DeathBlur,
    PST_Func_DeathEnd,
  },
  0,
};

BaseObject_K* CreaturesMove_G::NewObject() { return NewObjectOf<CreaturesMove_G>(); }

CreaturesMove_G::CreaturesMove_G() {
  for (float& t : timeSinceState) t = -1.0f;
}

CreaturesMove_G::~CreaturesMove_G() { ReleaseStateFuncs(); }

void CreaturesMove_G::Init() {
  InitStateFuncs();
  LodMove_K::Init();
  InitVariables();
  ResetSupports();
}

void CreaturesMove_G::Reset() {
  LodMove_K::Reset();
  ResetSupports();
  InitVariables();
}

void CreaturesMove_G::InitVariables() {
  ResetStates();
  isFirstFrame = 0;
  isLeaving = 0;
  timeInState = 0.0f;
  for (float& t : timeSinceState) t = -1.0f;
}

void CreaturesMove_G::ResetSupports() {
  currentRope = nullptr;
  ropeFactor = 1.0f;
  ropeGrabDelay = -1.0f;
  currentPointJump = nullptr;
  pointJumpGrabDelay = -1.0f;
}

void CreaturesMove_G::InitStateFuncs() {
  if (stateFuncs) return;
  ++StateFuncTab.refCount;
  stateFuncs = StateFuncTab.funcs;
}

void CreaturesMove_G::ReleaseStateFuncs() {
  if (!stateFuncs) return;
  --StateFuncTab.refCount;
  stateFuncs = nullptr;
}

StateFunc_G CreaturesMove_G::BindStateFunc(MOVE_STATES state, StateFunc_G func) {
  if (!IsValidState(state)) return nullptr;
  StateFunc_G old = StateFuncTab.funcs[state];
  StateFuncTab.funcs[state] = func;
  return old;
}

void CreaturesMove_G::ManageStates(float dt, PCommand_K& command) {
  // Only Init and the destructor change the table a mover uses.
  const StateFunc_G* const funcs = stateFuncs;
  for (int pass = 1; pass <= kMaxStatePasses; ++pass) {
    const MOVE_STATES left = lastRunState;
    const bool entering = left != currentState;
    if (entering) {
      isFirstFrame = 0;
      isLeaving = 1;
      if (funcs && IsValidState(left)) {
        if (const StateFunc_G f = funcs[left]) f(this, dt, command);
      }
      timeInState = 0.0f;
      // Read after the leaving call: a state it chose is the one entered.
      previousState = lastRunState;
      lastRunState = currentState;
    }
    // No function ever runs for an id outside the table, neither as the
    // current state nor later as the state being left.
    MOVE_STATES current = currentState;
    if (!IsValidState(current)) {
      if (lastRunState == current) lastRunState = INVALIDSTATE;
      current = INVALIDSTATE;
      SetCurrentState(current);
    }
    const StateFunc_G f = funcs ? funcs[current] : nullptr;
    if (!f) {
      isFirstFrame = entering ? 1 : 0;
      break;
    }
    // Each branch writes both flags as constants next to its own call, so
    // that the compiler makes one store of the pair: a state function that
    // tests both at once then reads them straight from that store, instead
    // of stalling on two byte stores not yet written out. (One call after a
    // select of the values gives two stores, and costs about a third more
    // per frame.)
    if (entering) {
      isFirstFrame = 1;
      isLeaving = 0;
      f(this, dt, command);
    } else {
      isFirstFrame = 0;
      isLeaving = 0;
      f(this, dt, command);
    }
    if (currentState == lastRunState) break;
  }
  timeInState += dt;
}

void CreaturesMove_G::SetExtCurrentState(MOVE_STATES state) {
  if (GetStateFlags(currentState) & STATEFLAG_LOCKED) return;
  SetCurrentState(state);
}

void CreaturesMove_G::ForceCurrentState(MOVE_STATES state) {
  if (ObjectThrow_K* carried = GetCarrying().GetPtr()) {
    CreatureObjectServices_G::Get().StopCarryObject(*carried, true, false, -1.0f);
  }
  isLeaving = 0;
  previousState = INVALIDSTATE;
  // The state that last ran is the one left, even while a transition is
  // pending (the pending state never ran, so its leaving code must not run);
  // forced again, it restarts without its leaving code.
  if (state == lastRunState) lastRunState = INVALIDSTATE;
  SetCurrentState(state);
  ResetSupports();
}

void CreaturesMove_G::ResetStates() {
  SetCurrentState(INIT);
  previousState = INVALIDSTATE;
  lastRunState = INVALIDSTATE;
}

void CreaturesMove_G::GoToState(MOVE_STATES state) {
  if (state == currentState) lastRunState = INVALIDSTATE;
  SetCurrentState(state);
}
