/*
 * Drives a creature's movement frame by frame: takes a command, computes the run force from it,
 * runs the current state's function from a shared table and then moves the node. Update_Master
 * fixes that order, and ManageStates turns a change of currentState into a leaving call and an
 * entering call, so code that wants another state just sets it and lets the next pass act. Players
 * also get dialogue, burning and water handling here, while other creatures get sparser animation
 * updates with distance and may be suspended. The agent and node pointers are cached and can be
 * null, so methods fill and test them first.
 */
#include "game/creatures/CreaturesMove_G.h"

#include <algorithm>
#include <cmath>

#include "engine/agents/Agent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/WorldManager_K.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "game/creatures/StateTests.h"
#include "engine/program/Game_K.h"
#include "engine/render/Renderer_K.h"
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

namespace {
constexpr ActivableGroup_K kCreatureGroup = static_cast<ActivableGroup_K>(8);
// The bones the edge clinging looks up, and the carry bone.
constexpr int32_t kSpareBone = 17;
constexpr int32_t kClingBoneA = 80;
constexpr int32_t kClingBoneB = 76;
constexpr float kRayAddDown = 0.02f;
constexpr uint32_t kInitialCollisionOptions = 0xC1C00;
// The agent flags that refuse a suspension, and a restore.
constexpr uint32_t kAgentNoSuspend = 0x20000;
constexpr uint32_t kAgentNoRestore = 0x40000;
// Object data flag: the skeleton is not drawn.
constexpr uint32_t kSkelHiddenData = 0x2;
// Object flag: the object carries a skeleton.
constexpr uint32_t kSkeletonObject = 0x100000;
// The fastest fall that a speed set on the creature keeps.
constexpr float kMaxFallSpeed = -4.0f;
constexpr long kChaseMission = 8;
constexpr const char* kBurnEffect = "FX_Burn";
constexpr const char* kBurnStopEffect = "FX_Burn_Stop";
constexpr long kBurnBone = 95;
// Collision options dropped while the node is hidden.
constexpr uint32_t kHiddenCollisionOptions = 0x5FC00;
// Move flag: the base mover's push is added to the speed.
constexpr uint32_t kPushedMoveFlag = 0x2000000;
// Of the frame's events, those that outlast it: 0x59E21 of the low word,
// and the high word but for 0x20 and 0x80.
constexpr uint64_t kKeptEventFlags = 0x59E21ull | MoverHigh(~(0x20u | 0x80u));
// The animation interval of a far creature, and its cap.
constexpr float kFarAnimInterval = 0.03f;
constexpr float kMaxAnimInterval = 0.1f;
// Ground kind: water to fall into; material kind: water.
constexpr uint64_t kGroundFallWater = 3;
constexpr uint64_t kMaterialWater = 1;
constexpr const char* kDeepSplash = "FX_PWATER01";
constexpr const char* kShallowSplash = "FX_RWATER01";
// Computer creatures nearer than this rank keep running.
constexpr long kMaxRunningCreatures = 20;
}  // namespace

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
  // -1 marks a state that has not run yet; Update_Master ages the entries from 0 up and leaves the
  // negative ones alone.
  for (float& t : timeSinceState) t = -1.0f;
}

CreaturesMove_G::~CreaturesMove_G() { ReleaseStateFuncs(); }

void CreaturesMove_G::Init() {
  InitStateFuncs();
  LodMove_K::Init();
  focusCameraEnable = 1;
  fixCameraEnable = 1;
  InitVariables();
  UpdateFastPtrs();
  currentRaft = nullptr;
  currentBumper = nullptr;
  SetGroup(kCreatureGroup);
  spareBoneId = kSpareBone;
  clingBoneA = kClingBoneA;
  clingBoneB = kClingBoneB;
  rayAddDown_ = kRayAddDown;
  StopSpeeded();
  StopFlashing();
  ResetSupports();
}

void CreaturesMove_G::Reset() {
  LodMove_K::Reset();
  StopSpeeded();
  StopFlashing();
  ResetSupports();
  InitVariables();
  UpdateFastPtrs();
  currentRaft = nullptr;
  currentBumper = nullptr;
  if (nodePtr) {
    nodePtr->UnHide(false);
    if (ObjectDatas_K* datas = nodePtr->GetObjectDatas()) {
      datas->SetDfltColor(Color{1, 1, 1, 1});
      // ManageMaxSkelToDraw may have hidden the skeleton of a creature that was not among the
      // close ones, so a reset has to show it again.
      datas->SetFlags(datas->GetFlags() & ~kSkelHiddenData);
    }
  }
  if (agentPtr) {
    // Both flags go before the Restore: kAgentNoRestore, which ManageMaxSkelToDraw sets when it
    // suspends a creature, would refuse it.
    agentPtr->classFlags &= ~(kAgentNoSuspend | kAgentNoRestore);
    agentPtr->Restore();
  }
  UnHideNeededMesh();
  if (agentPtr) agentPtr->StopSoundOnNode(node_, true);
  rayAddDown_ = kRayAddDown;
}

void CreaturesMove_G::InitVariables() {
  // Assigns a freshly built value to the CreatureMoveVars_G part alone, which puts its fields back
  // to their defaults in one step. A field added to that struct is thus reset without a change
  // here; the lines below must stay after it, or their values could be overwritten.
  static_cast<CreatureMoveVars_G&>(*this) = CreatureMoveVars_G();
  SetReflexLimitAngle(0.707f);
  SetRunForce(VEC3F_NULL);
  ResetStates();
  ReStartCommandStack();
  isFirstFrame = 0;
  isLeaving = 0;
  timeInState = 0.0f;
  for (float& t : timeSinceState) t = -1.0f;
  flags_ |= MoverLow(kInitialCollisionOptions);
  supportRot_ = QUAT_NULL;
  groundNormal_ = VEC3F_UP;
}

bool CreaturesMove_G::MarkHandles() {
  if (!LodMove_K::MarkHandles()) return false;
  // The dialogue groups and the program's nodes are held by the mover
  // alone: a sweep would drop them.
  if (ClassManager_K* cm = gCore->ClassMgr) {
    for (const BaseObject_KHdl* h : {&pendingDialogGroup, &currentDialogGroup})
      if (!h->IsNull()) cm->MarkHandles(*h);
    for (const Node_KHdl* h : {&commandNode, &homeNode})
      if (!h->IsNull()) cm->MarkHandles(*h);
    for (long i = 0; i < commandStack.GetSize(); ++i)
      if (!commandStack[i].node.IsNull()) cm->MarkHandles(commandStack[i].node);
  }
  return true;
}

// Fills only the pointers that are still null and keeps a cached one as it is. Either may still be
// null afterwards, so callers test them.
void CreaturesMove_G::UpdateFastPtrs() {
  if (!agentPtr) agentPtr = AgentPtr();
  if (!nodePtr) nodePtr = NodePtr();
}

// The answer counts as known only once there is an agent to ask about. Until then IsPlayerCreature
// comes back here at each call; afterwards it returns the cached flag.
bool CreaturesMove_G::GetIsPlayerFlag() {
  UpdateFastPtrs();
  if (!agentPtr) return false;
  isPlayer = CreatureGameServices_G::Get().IsPlayer(*agentPtr) ? 1 : 0;
  isPlayerKnown = 1;
  return isPlayer != 0;
}

bool CreaturesMove_G::IsPlayerCreature() {
  if (!isPlayerKnown) GetIsPlayerFlag();
  return isPlayer != 0;
}

long CreaturesMove_G::GetPlayerId() {
  // IsPlayerCreature stands first because it may fill agentPtr while the answer is not yet known;
  // -1 means no player.
  if (!IsPlayerCreature() || !agentPtr) return -1;
  return CreatureGameServices_G::Get().GetPlayerIndex(*agentPtr);
}

bool CreaturesMove_G::GetIsSkelFlag() {
  UpdateFastPtrs();
  isSkelKnown = 1;
  const Object_K* object = nodePtr ? nodePtr->GetObject() : nullptr;
  // The && binds tighter than the ?:, so a null object gives 0 without its flags being read. That
  // 0 is kept as a known answer too.
  isSkel = object && (object->GetFlags() & kSkeletonObject) ? 1 : 0;
  return isSkel != 0;
}

// ------------------------------------------------------------- placement

void CreaturesMove_G::MoveLinkedObjects(bool moveLinked) {
  UpdateFastPtrs();
  if (moveLinked && agentPtr) CreatureGameServices_G::Get().UpdateLinkedObjects(*agentPtr);
}

// A plain placement cancels a future position set earlier, by clearing both valid flags. The
// linked objects are moved last, once the node has been updated to its new place.
void CreaturesMove_G::SetMyPos(const Vec3f& pos, bool moveLinked, bool, bool teleport) {
  futurePosValid = 0;
  futurePosRotValid = 0;
  SetPos(pos, 0);
  UpdateFastPtrs();
  if (nodePtr) nodePtr->Update();
  if (teleport) teleported = 1;
  MoveLinkedObjects(moveLinked);
}

void CreaturesMove_G::SetMyPosAndRot(const Vec3f& pos, const Quat& rot, bool moveLinked, bool, bool teleport) {
  futurePosValid = 0;
  futurePosRotValid = 0;
  // The node gets a unit copy, so callers may pass a rotation that has drifted in length.
  Quat r = rot;
  r.Normalize();
  UpdateFastPtrs();
  if (nodePtr) {
    nodePtr->SetFromWorldTransRot(pos, r);
    nodePtr->Update();
    // A carried object is linked again with the rotation read back from the node, so it follows
    // the one really applied.
    if (GetCarrying().GetPtr()) LinkCarrying(pos, nodePtr->GetRotInWorld());
  }
  if (teleport) teleported = 1;
  MoveLinkedObjects(moveLinked);
}

void CreaturesMove_G::SetMyPositionToFaceNow(const Vec3f& target, bool moveLinked, bool) {
  futurePosValid = 0;
  futurePosRotValid = 0;
  UpdateFastPtrs();
  if (nodePtr) {
    const Vec3f pos = nodePtr->GetWorldTranslation();
    Vec3f to = target - pos;
    // A target at the creature's own position gives no direction to face.
    if (to.GetNorm2() > 0.0f) {
      // The direction keeps its height, so a target above or below also tilts the creature. From
      // (1, 0, 1) to (1, 0, 3) the offset is (0, 0, 2), and the front is turned onto (0, 0, 1).
      nodePtr->SetFromWorldTransRot(pos, Quat(VEC3F_FRONT, to.Normalize()));
      nodePtr->Changed();
      nodePtr->Update();
    }
  }
  watchSpeed = VEC3F_NULL;
  MoveLinkedObjects(moveLinked);
}

void CreaturesMove_G::SetMyFuturePos(const Vec3f& pos, bool teleport) {
  SetMyPos(pos, true, true, teleport);
  // Set after SetMyPos, which clears the valid flag; in the other order the future position would
  // be lost at once.
  futurePos = pos;
  futurePosValid = 1;
}

void CreaturesMove_G::SetMyFuturePosAndRot(const Vec3f& pos, const Quat& rot, bool teleport) {
  SetMyPosAndRot(pos, rot, true, true, teleport);
  futurePos = pos;
  futureRot = rot;
  // SetMyPosAndRot has just cleared both flags, so after this only the one for position with
  // rotation is set, not futurePosValid. futureRot holds rot as it was given.
  futurePosRotValid = 1;
  shadowReset = 1;
  shadowReset2 = 1;
}

void CreaturesMove_G::SetMyFuturePosAndRotToCheckPoint() {
  if (!IsPlayerCreature() || !agentPtr) return;
  const CreatureGameServices_G& game = CreatureGameServices_G::Get();
  Vec3f pos = VEC3F_NULL;
  Quat rot = QUAT_NULL;
  // Without a checkpoint the creature stays where it is, with its force and watch direction
  // untouched.
  if (!game.GetCheckPoint(*agentPtr, pos, rot)) return;
  SetMyFuturePosAndRot(pos, rot, true);
  SetRunForce(VEC3F_NULL);
  // The front of an upright rotation has horizontal length 1, far above the 0.001 threshold, so
  // the new direction is taken at once whatever the watch timer says.
  SetWatchTotalSpeed(rot * VEC3F_FRONT);
  CreatureMissionServices_G::Get().PlayerToCheckPoint(game.GetCreature(*agentPtr));
}

void CreaturesMove_G::ResetPosAndRot(const Vec3f& pos, const Quat& rot) {
  LodMove_K::ResetPosAndRot(pos, rot);
  MoveLinkedObjects(true);
}

// Flattens the front vector and scales it back to length 1: a front of about (0.3, 0.87, 0.4) has
// h2 = 0.25, so inv is 2 and out becomes (0.6, 0, 0.8). Facing almost straight up or down there is
// no usable heading: the result is false, and out then holds the unflattened front.
bool CreaturesMove_G::GetPersoHDir(Vec3f& out) {
  out = GetRot(0) * VEC3F_FRONT;
  const float h2 = out.x * out.x + out.z * out.z;
  if (!(h2 > 0.000001f)) return false;
  const float inv = 1.0f / std::sqrt(h2);
  out = Vec3f(out.x * inv, 0.0f, out.z * inv);
  return true;
}

// ------------------------------------------------------------- speeds

void CreaturesMove_G::SetTotalSpeed(const Vec3f& v) {
  // Only the fall is limited: a y of -6 becomes -4, while +6 stays. The limited vector goes to the
  // total speed, its copy and the base mover alike, so the three agree.
  const Vec3f s(v.x, std::max(v.y, kMaxFallSpeed), v.z);
  totalSpeed = s;
  SetSpeed(s);
  totalSpeedCopy = s;
}

// The previous and smoothed values are overwritten as well, so no difference from the old force is
// left to be eased out.
void CreaturesMove_G::SetRunForce(const Vec3f& v) {
  runForce = v;
  prevRunForce = v;
  smoothRunForce = v;
}

void CreaturesMove_G::SetEffectiveSpeed(const Vec3f& v) {
  effectiveSpeed = v;
  effectiveSpeed2 = v;
}

void CreaturesMove_G::SetVerySmoothEffectiveSpeed(const Vec3f& v) {
  verySmoothEffectiveSpeed = v;
  // Height is left out: (0.3, -2, 0.4) gives 0.5. UpdateSplashes compares this value with its
  // threshold.
  horizSpeed = std::sqrt(v.x * v.x + v.z * v.z);
}

void CreaturesMove_G::SetWatchTotalSpeed(const Vec3f& v) {
  // A clear new direction is taken at once, and any once the old one has
  // been kept long enough; a faint one only while already facing the old.
  if (v.x * v.x + v.z * v.z > 0.001f || watchTimer > 0.25f) {
    watchSpeed = v;
    watchTimer = 0.0f;
    return;
  }
  Vec3f h;
  GetPersoHDir(h);
  Vec3f w(watchSpeed.x, 0.0f, watchSpeed.z);
  if (w.GetNorm2() > 0.000001f) w.Normalize();
  // For two unit vectors a squared distance of 0.0001 is an angle of about 0.6 degrees. With no
  // old direction w stays zero, so a horizontal unit heading is at distance 1 and the faint speed
  // is not taken.
  if ((h - w).GetNorm2() < 0.0001f) watchSpeed = v;
}

void CreaturesMove_G::SetWalkDirection(const Vec3f& d) {
  if (d.GetNorm() > 0.1f) walkDirSet = 1;
  // Changes of 0.01 or less do not restart the blend; otherwise the small jitter of a held
  // direction would keep setting it back to 0.
  if ((walkDir - d).GetNorm() > 0.01f) {
    // The dot product of two unit directions is above 0.1 when they are less than about 84 degrees
    // apart: the turn is then blended from the present smoothed direction. A sharper turn, or a
    // start from a zero direction, gives 0.1 or less and is taken whole, with the blend already at
    // 1.
    if (walkDir * d > 0.1f) {
      walkDirBlend = 0.0f;
      walkDirFrom = walkDirSmoothed;
    } else {
      walkDirFrom = d;
      walkDirBlend = 1.0f;
    }
  }
  walkDir = d;
}

void CreaturesMove_G::SetPositionToFace(const Vec3f& p) {
  watchSpeed = VEC3F_NULL;
  faceTarget = p;
  faceTargetValid = 1;
}

// ------------------------------------------------------------- collision

World_K* CreaturesMove_G::NodeWorld() const {
  const Node_K* n = NodePtr();
  return n && gCore->WorldMgr ? gCore->WorldMgr->GetWorld(n->GetWorldId()) : nullptr;
}

// This lasts until the next full frame: Update_Master calls CollisionBack whenever it finds
// collisionOn at 0. Code that needs collision off for longer has to call this again each frame.
void CreaturesMove_G::CollisionOff() {
  if (World_K* world = NodeWorld()) DisableCollision(world, 1.0f, 0);
  collisionOn = 0;
}

void CreaturesMove_G::CollisionBack() {
  // A zone of its own: a second one open is reported by the zone itself.
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
  zone.SetWorld(NodeWorld());
  RestoreCollision(zone, 0);
  collisionOn = 1;
  zone.Flush();
}

void CreaturesMove_G::CollisionOn() { CollisionBack(); }

// ------------------------------------------------------------- cut-scenes

bool CreaturesMove_G::IsOnBallOrRope() const {
  return currentState == LANDBALL || currentState == LANDBALLEND || currentState == BALLWALKING ||
         (GetStateFlags(currentState) & STATEFLAG_ONROPE);
}

void CreaturesMove_G::StartMissionNonInteractiveState(bool, bool, bool, bool) {
  if (!IsOnBallOrRope()) {
    if (ObjectThrow_K* carried = GetCarrying().GetPtr())
      CreatureObjectServices_G::Get().StopCarryObject(*carried, false, false, -1.0f);
    // DEATHEND is kept, because StartMissionInteractiveState looks for it to send a dead player to
    // the checkpoint instead of INIT.
    if (currentState != DEATHEND) SetCurrentState(WAITRTC);
  }
  UpdateFastPtrs();
  if (nodePtr) nodePtr->UnHide(false);
}

// A creature that is not a player, or is under computer control, simply starts again from INIT. A
// player's state changes only with nothing carried and off a ball or rope; even then it is left
// alone during the chase mission, unless a death or checkpoint is pending.
void CreaturesMove_G::StartMissionInteractiveState(bool) {
  UpdateFastPtrs();
  if (!IsPlayerCreature() || !agentPtr || CreatureGameServices_G::Get().IsIAControlled(*agentPtr)) {
    SetCurrentState(INIT);
    return;
  }
  ResetCommandStack();
  if (!GetCarrying().GetPtr() && !IsOnBallOrRope()) {
    // A cut-scene that ends hands the player back twice (its script's end,
    // then its shut): the return to the checkpoint the first asked for stands.
    if (currentState == DEATHEND || currentState == CHECKPOINT) {
      SetCurrentState(CHECKPOINT);
    } else if (!CreatureMissionServices_G::Get().IsMissionActive(kChaseMission, nullptr)) {
      SetCurrentState(INIT);
    }
  }
  if (nodePtr) nodePtr->UnHide(false);
}

// ------------------------------------------------------------- life

void CreaturesMove_G::SetDead(bool dead) {
  // Asks again instead of relying on the cached flag, so that isPlayer is up to date from the
  // moment of death.
  if (dead) GetIsPlayerFlag();
  isDead = dead ? 1 : 0;
}

void CreaturesMove_G::StopBurning() {
  UpdateFastPtrs();
  if (!nodePtr) return;
  const CreatureGameServices_G& game = CreatureGameServices_G::Get();
  game.StopParticle(kBurnEffect, *nodePtr);
  game.PlayParticle(kBurnStopEffect, *nodePtr, agentPtr, kBurnBone, true, nullptr);
}

void CreaturesMove_G::SetFireRunTime(float t) {
  // Tested before the new time is stored, because it is the old time that tells whether a burn is
  // running. A new positive time lights the effect again in the next Update_Master.
  if (fireRunTime > 0.0f && IsPlayerCreature()) StopBurning();
  fireRunTime = t;
}

void CreaturesMove_G::ResetSupports() {
  currentRope = nullptr;
  ropeFactor = 1.0f;
  ropeGrabDelay = -1.0f;
  currentPointJump = nullptr;
  pointJumpGrabDelay = -1.0f;
}

void CreaturesMove_G::InitStateFuncs() {
  // stateFuncs doubles as the mark that this mover has been counted: a second Init adds no
  // reference, and a second release takes none away.
  if (stateFuncs) return;
  ++StateFuncTab.refCount;
  stateFuncs = StateFuncTab.funcs;
}

void CreaturesMove_G::ReleaseStateFuncs() {
  if (!stateFuncs) return;
  --StateFuncTab.refCount;
  stateFuncs = nullptr;
}

// Replaces the function for the creatures already running as well, since their stateFuncs points
// into this same table. The old function is returned so that it can be put back; null means an id
// outside the table or a slot that was empty.
StateFunc_G CreaturesMove_G::BindStateFunc(MOVE_STATES state, StateFunc_G func) {
  if (!IsValidState(state)) return nullptr;
  StateFunc_G old = StateFuncTab.funcs[state];
  StateFuncTab.funcs[state] = func;
  return old;
}

void CreaturesMove_G::ManageStates(float dt, PCommand_K& command) {
  // Only Init and the destructor change the table a mover uses.
  const StateFunc_G* const funcs = stateFuncs;
  // Changes of state are followed within the frame. If WAIT ran last and WALK is current, WAIT
  // gets its leaving call and WALK its entering call; if WALK then chooses RUN, the next pass
  // leaves WALK and enters RUN. The pass limit stops states that keep choosing each other, and
  // what is left over waits for the next frame.
  for (int pass = 1; pass <= kMaxStatePasses; ++pass) {
    const MOVE_STATES left = lastRunState;
    const bool entering = left != currentState;
    if (entering) {
      isFirstFrame = 0;
      isLeaving = 1;
      if (funcs && IsValidState(left)) {
        if (const StateFunc_G f = funcs[left]) f(this, dt, command);
      }
      // Cleared after the leaving call, so that the state being left can still read how long it
      // lasted, and before the entering call, which sees 0.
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
    // A slot may be empty, like those of the raft until they are bound. The state then counts as
    // entered and the time still runs, but nothing is called.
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
    // lastRunState is the state just run, so equality means that it chose no other and the frame's
    // work on states is done.
    if (currentState == lastRunState) break;
  }
  // Added once however many passes ran: a state entered in this frame starts the next one with
  // timeInState equal to this dt.
  timeInState += dt;
}

// For requests from outside the state machine: a locked state refuses them. GoToState and
// ForceCurrentState do not make this test.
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
  // The forced state may take the creature off a rope or a jump point, whose pointers and grab
  // delays would otherwise outlive the state that used them.
  ResetSupports();
}

void CreaturesMove_G::ResetStates() {
  SetCurrentState(INIT);
  previousState = INVALIDSTATE;
  // INVALIDSTATE differs from INIT, so the next ManageStates sees a change and enters INIT with
  // isFirstFrame set.
  lastRunState = INVALIDSTATE;
}

void CreaturesMove_G::GoToState(MOVE_STATES state) {
  // Going to the state already current restarts it: with lastRunState cleared the next pass enters
  // it again, without a leaving call to it. Called from the state's own function, this happens in
  // the same frame if a pass is left.
  if (state == currentState) lastRunState = INVALIDSTATE;
  SetCurrentState(state);
}

// ------------------------------------------------------------- the frame

void CreaturesMove_G::ActionOnActivate() {
  StopSpeeded();
  StopFlashing();
}

void CreaturesMove_G::GetCurrentCommand(float dt, PCommand_K& command) { GetMachineCommand(dt, command); }

void CreaturesMove_G::Update(float dt) {
  if (CreatureGameServices_G::Get().IsPaused()) return;
  Update_Master(dt);
}

void CreaturesMove_G::Update_Master(float dt) {
  UpdateFastPtrs();
  if (!agentPtr || !nodePtr) return;
  const CreatureGameServices_G& game = CreatureGameServices_G::Get();
  // Served before framePos is read, so the frame starts from the new place. The request is cleared
  // first and is thus carried out once.
  if (teleportRequest) {
    teleportRequest = 0;
    SetMyPos(teleportTarget, true, false, true);
  }
  framePos = nodePtr->GetWorldTranslation();

  for (float& t : timeSinceState)
    if (t >= 0.0f) t += dt;
  // Zeroed after the ageing above, so an entry tells how long ago its state was last current at
  // the start of a frame.
  if (IsValidState(currentState)) timeSinceState[currentState] = 0.0f;

  if (!collisionOn) CollisionBack();

  // A hidden creature stops here: its speed and force are cleared, and it takes no command, runs
  // no state and is not moved. The state times above have already advanced.
  if (nodePtr->GetFlag() & Node_K::NF_HIDDEN) {
    flags_ &= ~MoverLow(kHiddenCollisionOptions);
    SetTotalSpeed(VEC3F_NULL);
    SetRunForce(VEC3F_NULL);
    return;
  }
  commandMoveDir = VEC3F_NULL;
  const bool player = IsPlayerCreature();

  if (player && !game.ArePlayerInteractionsFrozen()) {
    dialogCooldown = std::max(dialogCooldown - dt, 0.0f);
    if (dialogDelay > 0.0f) {
      dialogDelay -= dt;
      // Plays once, when the delay runs out: 0.02 less a dt of 0.03 gives -0.01, and from then on
      // the outer test fails. While interactions are frozen both dialogue timers stand still.
      if (dialogDelay <= 0.0f && ResolveHandle_K(pendingDialogGroup)) PlayDialog();
    }
  }

  if (fireRunTime > 0.0f) {
    fireRunTime -= dt;
    if (player) game.PlayParticle(kBurnEffect, *nodePtr, agentPtr, kBurnBone, false, nullptr);
    if (fireRunTime < 0.0f) {
      fireRunTime = 0.0f;
      if (player) StopBurning();
    }
  }

  if (GetStateFlags(currentState) & STATEFLAG_SURPRISED)
    surprisedTime += dt;
  else
    surprisedTime = 0.0f;
  watchTimer += dt;
  if (currentState != NOTICE) perceptionTimer -= dt;
  noticeCooldown -= dt;
  actionTimer -= dt;

  PCommand_K command;
  // A player's command is read here because Update_Rat needs it. Other creatures get theirs
  // further down, so none is worked out in a frame whose movement update is refused. A dead
  // creature keeps an empty command, which is still taken, so lastCommand does not hold on to its
  // last input.
  if (player) {
    if (!isDead) GetCurrentCommand(dt, command);
    TakeCommand(command, dt);
    // The player paused the game.
    if (game.IsPaused()) return;
  } else {
    SetAnimationInterval();
  }
  if (player) Update_Rat(dt, command);
  game.UpdateAgentSounds(*agentPtr);

  // When this returns false, the force and the states are skipped, but the speed limit and the
  // move from the animation below still run.
  if (UpdateMovingObjectParams(dt)) {
    if (!player) {
      if (!isDead) GetCurrentCommand(dt, command);
      TakeCommand(command, dt);
    }
    ComputeRunForce(dt, command);
    ManageStates(dt, command);
    if (HasFlag(MoverHigh(kPushedMoveFlag))) {
      const Vec3f push = pushVector;
      // The push acts on x and z alone, so jumps and falls keep their own vertical speed.
      SetTotalSpeed(Vec3f(totalSpeed.x + push.x, totalSpeed.y, totalSpeed.z + push.z));
    }
    // Tested after this frame's states have run, so IMPACTWATER gets its entering call in the next
    // frame.
    if (player && FallsIntoWater(game)) ForceCurrentState(IMPACTWATER);
  }
  LimitTotalSpeed();

  // Done after the states have had their chance to read the events and before the move, so that
  // whatever the move sets is still there for the next frame's states.
  eventFlags &= kKeptEventFlags;
  MoveNodeFromAnim(dt);
  if (player) UpdateSplashes(game);

  if (player && debugJumpActive) {
    const Vec3f d = GetPos(0) - debugJumpStart;
    // Landing is tested before the rise is ended, so it is first looked for in the frame after the
    // speed turns downward. The measure then ends once the creature is back at its starting height
    // or below.
    if (!debugJumpRising && d.y < 0.001f) debugJumpActive = 0;
    if (debugJumpRising && totalSpeed.y < 0.0f) debugJumpRising = 0;
  }

  // Cleared at the end, so that the states and the move above can still read the contacts. A frame
  // that returned early leaves them in place.
  groundHitNode = Node_KHdl();
  groundHitNormal = VEC3F_NULL;
  sphereContact = 0;

  if (player) game.CountDownTimers(*agentPtr, dt);
}

void CreaturesMove_G::TakeCommand(PCommand_K& command, float dt) {
  // Needs the previous command, so it must come before lastCommand is overwritten.
  command.Derive(lastCommand, dt);
  lastCommand = command;
}

// Relies on the caller for a non-null agentPtr; Update_Master has returned by then if there is
// none.
void CreaturesMove_G::SetAnimationInterval() {
  const PlayAnim_KHdl& playerHdl = agentPtr->GetPlayAnim();
  PlayAnim_K* anim = playerHdl.GetPtr();
  if (!anim) return;
  anim->SetMinUpdateInterval(kFarAnimInterval);
  Renderer_K* renderer = gCore->MainRdr;
  if (const Node_K* camera = renderer ? renderer->GetCurrentCameraNode() : nullptr) {
    const float d = (camera->GetWorldTranslation() - GetPos(0)).GetNorm();
    // The interval grows with the root of the distance: 0.03 at distance 4, 0.06 at 16, and the
    // cap of 0.1 from about 44 on. Without a camera the fixed interval set above stays.
    anim->SetMinUpdateInterval(std::min(0.015f * std::sqrt(d), kMaxAnimInterval));
  }
}

bool CreaturesMove_G::FallsIntoWater(const CreatureGameServices_G& game) const {
  const MOVE_STATES s = currentState;
  // The ground kind sits in bits 22 to 25: groundFlags of 0xC00000 shifted down by 22 gives 3,
  // water to fall into.
  if (((groundFlags >> 22) & 0xF) != kGroundFallWater) return false;
  if (game.ArePlayerInteractionsFrozen()) return false;
  if (s == CAUGHTBYHUMAN || s == SEENBYHUMAN) return false;
  // A jump off the raft starts over water, so it counts as a fall into it only once the creature
  // is clearly moving down.
  if ((s == RAFTEXITJUMP || s == RAFTEXITDOUBLEJUMP) && !(totalSpeed.y < -0.05f)) return false;
  if (!(GetDepthValue() > 0.0f)) return false;
  if (s == DROWN || (GetStateFlags(s) & STATEFLAG_NOINPUT) || s == RAFT || s == RAFT_FRAPPE) return false;
  // Without this the impact would be forced again in each frame spent in the water; it may start
  // anew only during a descent.
  if (s == IMPACTWATER && !jumpDescending) return false;
  return true;
}

void CreaturesMove_G::UpdateSplashes(const CreatureGameServices_G& game) {
  // Written as a negated test, so that a speed that is not a number also stops both effects.
  if (!(horizSpeed > 0.25f)) {
    game.StopParticle(kDeepSplash, *nodePtr);
    game.StopParticle(kShallowSplash, *nodePtr);
    return;
  }
  Vec3f p = nodePtr->GetWorldTranslation();
  // Raises the effect from the node by the depth returned plus a small margin: a node at height 2
  // with a depth of 0.5 puts it at 2.55.
  p.y += PST_TOOLS_GetRealWaterDepth(this) + 0.05f;
  // At most one of the two splashes is left playing, as each branch stops the one it does not
  // play. The shallow one needs the water material, in bits 18 to 21 of the ground flags, and no
  // measured depth.
  if (PST_TOOLS_GetWaterDepth(this) > 0.0f) {
    game.PlayParticle(kDeepSplash, *nodePtr, agentPtr, -1, false, &p);
    game.StopParticle(kShallowSplash, *nodePtr);
  } else if (((groundFlags >> 18) & 0xF) == kMaterialWater) {
    game.StopParticle(kDeepSplash, *nodePtr);
    game.PlayParticle(kShallowSplash, *nodePtr, agentPtr, -1, false, &p);
  } else {
    game.StopParticle(kDeepSplash, *nodePtr);
    game.StopParticle(kShallowSplash, *nodePtr);
  }
}

void CreaturesMove_G::PermanentUpdate(float dt) { ManageMaxSkelToDraw(dt); }

void CreaturesMove_G::ManageMaxSkelToDraw(float dt) {
  if (IsPlayerCreature()) return;
  skelTimer -= dt;
  if (skelTimer >= 0.0f) return;
  // Staggered, so that the far creatures do not all decide in one frame.
  skelTimer = 0.1f * static_cast<float>(Alea(0, 10) + 1);
  UpdateFastPtrs();
  ObjectDatas_K* datas = nodePtr ? nodePtr->GetObjectDatas() : nullptr;
  if (PST_TOOLS_IsCloseEnemyNb(this, kMaxRunningCreatures)) {
    if (datas) datas->SetFlags(datas->GetFlags() & ~kSkelHiddenData);
    // Being close lifts the refusal but does not itself restore the agent; that is left to other
    // code.
    if (agentPtr) agentPtr->classFlags &= ~kAgentNoRestore;
    return;
  }
  if (datas) datas->SetFlags(datas->GetFlags() | kSkelHiddenData);
  if (agentPtr) {
    // The refusal to suspend has to go before the Suspend below, or it would have no effect. The
    // refusal to restore is set at the same time and holds until the creature is found close again
    // or is reset.
    agentPtr->classFlags &= ~kAgentNoSuspend;
    agentPtr->classFlags |= kAgentNoRestore;
    agentPtr->Suspend();
  }
}

// The null vector stands for no viewport, agent, game or camera, so a caller cannot tell it from a
// camera placed at the origin.
Vec3f CreaturesMove_G::GetCameraPosition() {
  const long vp = CreatureGameServices_G::Get().GetMainPlayerViewport();
  UpdateFastPtrs();
  if (vp < 0 || !agentPtr) return VEC3F_NULL;
  const Game_K* game = agentPtr->GetGame().GetPtr();
  // A viewport outside the game's list has no camera.
  const Node_K* camera = game ? game->GetCameraNode(vp).GetPtr() : nullptr;
  return camera ? camera->GetWorldTranslation() : VEC3F_NULL;
}

void CreaturesMove_G::StartDebugJumpLength() {
  debugJumpActive = 1;
  // Starts as rising, because the creature is still at its starting height and Update_Master would
  // otherwise take the first frame for the landing.
  debugJumpRising = 1;
  debugJumpStart = GetPos(0);
}
