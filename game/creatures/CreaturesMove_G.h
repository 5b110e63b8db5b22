#pragma once
// The mover of every character. Each frame it turns the character's pad
// command into behaviour through the creature state machine: the function of
// the current state runs, and a state that asks for another one is left (its
// function called once more with isLeaving set) and the new one entered in the
// same frame, in at most nine passes. Missions, volumes, cut-scene scripts
// and enemies change a creature's state from outside through SetCurrentState,
// SetExtCurrentState and ForceCurrentState. The mover also places the
// creature, keeps its speeds and facing, and suspends the computer
// creatures far from the players (PermanentUpdate).
#include <cstdint>

#include "engine/agents/LodMove_K.h"
#include "engine/core/DynArray_K.h"
#include "game/creatures/MoveStates.h"
#include "game/creatures/PCom_K.h"
#include "game/creatures/PCommand_K.h"

class Agent_K;
class Skel_K;
class CreaturesBoneManip;
struct ColLineResult_K;
struct ColSphereResult_K;
struct Segment_K;
class CreatureGameServices_G;
class ObjPointJump_G;
class CreatureRope_G;
class CreatureBumper_G;

// One complete table of state functions. Every mover uses the same one, so
// the table is a single static record that never moves; the count says how
// many movers hold it.
struct StateFuncSharedTab {
  StateFunc_G funcs[MOVE_STATES_COUNT];
  int32_t refCount;
};

// The fields a creature mover's InitVariables gives their defaults, in one
// record, so that the defaults are written once (here) and a reset cannot
// forget one.
struct CreatureMoveVars_G {
  // Cached pointers (the only raw ones the creature keeps) and identity.
  Agent_K* agentPtr = nullptr;
  Node_K* nodePtr = nullptr;
  uint8_t isPlayerKnown = 0, isPlayer = 0;
  uint8_t isSkelKnown = 0, isSkel = 0;
  uint8_t isDead = 0;
  // 1 for the creature nearest the players, with the distance it was ranked
  // by (off-screen creatures count farther); set by the creature manager.
  int32_t distanceRank = 1;
  float distanceKey = 0.0f;

  // Placement.
  Vec3f futurePos{0, 0, 0};
  Quat futureRot{0, 0, 0, 1};
  uint8_t futurePosValid = 0, futurePosRotValid = 0;
  uint8_t teleported = 1;
  // A teleport asked for from outside (the debug console), done on the next
  // update.
  uint8_t teleportRequest = 0;
  Vec3f teleportTarget{0, 0, 0};
  uint8_t shadowReset = 1, shadowReset2 = 1;
  Vec3f framePos{10000, 10000, 10000};
  uint8_t collisionOn = 1;

  // Facing and walking.
  Vec3f faceTarget{0, 0, 0};
  uint8_t faceTargetValid = 0;
  Vec3f watchSpeed{0, 0, 0};
  float watchTimer = 0.0f;
  Vec3f walkDir{0, 0, 0}, walkDirFrom{0, 0, 0}, walkDirSmoothed{0, 0, 0};
  float walkDirBlend = 0.0f;
  uint8_t walkDirSet = 0;
  float reflexLimitAngle = 0.707f;

  // Speeds.
  Vec3f totalSpeed{0, 0, 0}, totalSpeedCopy{0, 0, 0};
  Vec3f normalizedTotalSpeed{0, 0, 0};
  Vec3f effectiveSpeed{0, 0, 0}, effectiveSpeed2{0, 0, 0};
  Vec3f verySmoothEffectiveSpeed{0, 0, 0};
  float horizSpeed = 0.0f;
  Vec3f runForce{0, 0, 0}, prevRunForce{0, 0, 0}, smoothRunForce{0, 0, 0};
  Vec3f commandMoveDir{0, 0, 0};
  // The full running speed, and where and over what step the node's real
  // movement was last sampled.
  float runSpeed = 0.0f;
  Vec3f speedSamplePos{0, 0, 0};
  float speedSampleTime = 0.0f;

  // Ground and contacts, left by the collision pass for the states.
  uint64_t groundFlags = 0;
  Node_KHdl groundHitNode;
  Vec3f groundHitNormal{0, 0, 0};
  uint8_t sphereContact = 0;
  Vec3f sphereContactVector{0, 0, 0};
  float depthOrigin = 0.0f, depthValue = 0.0f;
  // Events of one frame raised by other agents.
  uint64_t eventFlags = 0;

  // Rat movement extras.
  float footprintTime = -1.0f;
  uint8_t isSpeeded = 0;
  float speededTime = -1.0f;
  uint8_t isFlashing = 0, flashVisible = 0;
  float flashTimeLeft = -1.0f, flashPhaseTime = 0.0f;
  uint8_t blindageAnimOn = 0;
  // A punch swing was taken and not yet released, per player so that one
  // player's swing does not hold another's.
  uint8_t punchLatch = 0;
  // The latest hit, written by the attacker with its event bit (and
  // hitDamage): the direction the victim is thrown against (a world point
  // for the impact volume's jump).
  Vec3f hitVector{0, 0, 0};
  // What killed or last hurt a player: 0 drowned, 1 caught by a human, 2 by
  // the dog, 3 a fall, 4 a long fall, 5 and above damage.
  int32_t deathCause = 5;

  // Timers.
  float perceptionTimer = 0.0f, actionTimer = 0.0f, noticeCooldown = 0.0f;
  float surprisedTime = 0.0f;
  float skelTimer = 0.0f;
  // Seconds of burning left.
  float fireRunTime = 0.0f;
  float dialogCooldown = 0.0f, dialogDelay = 0.0f;
  BaseObject_KHdl pendingDialogGroup, currentDialogGroup;
  uint8_t jumpDescending = 0;
  // The planned jump: its decay time constant, gravity, start speed factor,
  // time since planning, this frame's speed factor and its own direction;
  // whether its landing event was sent, and whether a plan it could not make
  // was reported (once a creature).
  float jumpDecayTime = 1.0f, jumpGravity = 0.0f, jumpStartSpeed = 0.0f;
  float jumpTime = 0.0f, jumpSpeedFactor = 0.0f;
  Vec3f jumpDirection{0, 0, 1};
  uint8_t jumpLanded = 0;
  uint8_t jumpPlanReported = 0;

  // Unsticking.
  Vec3f unstickPos{0, 0, 0};
  float stuckTime = 0.0f;

  // Debug measure of a jump's length.
  uint8_t debugJumpActive = 0, debugJumpRising = 0;
  Vec3f debugJumpStart{0, 0, 0};

  // Work fields of whichever state is current.
  float animEndTime = 0.0f, animDuration = 0.0f, stateMarkTime = 0.0f;
  Vec3f stateVector{0, 0, 0}, statePoint{0, 0, 0};
  int32_t stateValue = 0;
  uint8_t stateByte = 0;
  float fallTopHeight = 0.0f;

  // Fields whose use belongs to the collision, ground, head and animation
  // subjects, the programs of commands and the carry and slide states.
  Vec3f smoothUp{0, 1, 0}, groundUp{0, 1, 0}, keptGroundNormal{0, 1, 0}, storedGroundNormal{0, 1, 0};
  float turnSpeed = 12.0f;
  int32_t cameraBand = 2;
  int32_t staticWaitAnim = 322;
  int32_t animLockBone = -1;
  int32_t wanderingSplineIndex = -1;
  float nextAnimSpeed = 1.0f;
  float hitDamage = 1.0f;
  uint8_t lookReset = 1;
  float lookWeight = 0.0f, pelvisGroundWeight = 0.0f;
  Vec3f lookCurrentDir{0, 0, 0}, lookTargetDir{0, 0, 0};
  float headYaw = 0.0f;
  Vec3f animLockBonePos{0, 0, 0};
  float tailRoll = 0.0f;
  float lastTimeStep = 0.0f;
  BaseObject_KHdl lightVolume;
  uint64_t storedMoveFlags = 0;
  uint64_t storedGroundFlags = 0;
  float tiltToGround = 0.0f;
  uint8_t tiltToGroundOnFlag = 0;
  float forcedHeight = 0.0f;
  uint8_t restoreDownDir = 0;
  float heightAboveGround = 0.0f;
  // The height above ground, 0 over water.
  float heightAboveGroundDry = 0.0f;
  // Stood on ground within the last half second, or hovers.
  uint8_t groundedRecently = 1;
  float airTime = 0.0f;
  uint8_t farFromCamera = 0;
  // One full collision test asked for the next frame.
  uint8_t oneFrameCollisionRequest = 0;
  uint8_t groundProbeHit = 0;
  uint8_t keepGroundNormal = 0;
  float hoverTime = 0.0f, restTime = 0.0f, slowTestTimer = 0.0f, fastTestTimer = 0.0f;
  int32_t landingAnim = 0;
  // A fade from black is owed at the next wait.
  uint8_t fadeInOnWait = 0;
  // How long the search button has been held, per creature so that one
  // player's release does not reset another's hold.
  float smellHoldTime = 0.0f;
  // The animation last started by the state tools; -1 once all are stopped.
  int32_t currentAnim = 0;
  float effectsTimer = 0.0f, walkPhaseSync = 0.0f;
  float commandTimer = 0.0f, wanderAmplitude = 0.0f;
  Vec3f wanderOffset{0, 0, 0}, wanderOffsetPrev{0, 0, 0};
  float trackRatio = 0.0f, trackSide = 0.0f;
  Node_KHdl homeNode;
  float wanderingDirection = 0.0f, seenEyeHeight = 0.0f;
  BaseObject_KHdl pendingCarryObject;
  float carryBackTime = 0.0f, slideSteerTime = 0.0f, paddleTimer = 0.0f;

  // The slide and skid states' own motion (GLISMOVE, GLISMOVEONOBJECT,
  // GLISJUMP, SKIDWAIT, SKIDJUMP, SKIDDOUBLEJUMP): the frame's force, drag
  // included, and the velocity it integrates, handed to the mover as its
  // total speed; the slide's seconds since it last stood still on level
  // ground, the kind of slide ground found last (0 full, 1 restricted) and
  // the seconds spent off it on restricted ground.
  Vec3f slideForce{0, 0, 0}, slideSpeed{0, 0, 0};
  float slideMovingTime = 0.0f, slideOffTime = 0.0f;
  uint8_t slideKind = 0;
  // The creature's block lacks the tunables of the slide (bit 0x1), of the
  // skid (0x2), of the sticky walk (0x4) or its fall speed (0x8): reported
  // once a creature.
  uint8_t groundTunablesReported = 0;
  // The carry and fly states: the skid drag of a carried walk, and whether
  // an updraft has lifted a glider that has not started to sink since.
  float skidDrag = 0.0f;
  uint8_t inUpdraft = 0;
  // A compression pad: the share of its compression time the creature held
  // it down (at most 1). The mover of the walking ball a player stands on
  // (or lands on).
  float bumperCompression = 0.0f;
  BaseObject_KHdl ballMover;
  // The wall-climb states' straight link keeps its start, target and
  // duration in the glide and hop tools' fields (smoothStart, smoothTarget,
  // linkDuration).

  // A block whose fall height per hit point is not above 0 was reported
  // (the hit itself is hitVector and deathCause, with the rat movement's
  // fields).
  uint8_t impactTunablesReported = 0;
  // The wanderer has reached its walkway's end and plays the end's
  // animation; the animation STATIC_ACTION plays.
  uint8_t wanderArrived = 0;
  int32_t staticAnim = 0;
  // Seen by the guards and caught (a player's): the sight gauge (seen at 1)
  // and the page's second gauge, the byte that keeps the human-sight page
  // up and its value of the frame before, the seconds during which no guard can see the player, whether a
  // catcher let it go, who caught it (the guard tried first) and the node
  // whose hand holds it; the node whose collision goes off with the
  // creature's.
  float sightLevel = 0.0f, sightLevel2 = 0.0f;
  uint8_t sightPageByte = 0, sightPageBytePrev = 0;
  float sightImmunity = 0.0f;
  uint8_t released = 0;
  Agent_KHdl catcherGuard, catcherEnemy;
  Node_KHdl catcherNode, companionNode;
  // A guard without a spawn point was reported.
  uint8_t noSpawnReported = 0;
  // The enemies' attacks: a player's seconds during which no enemy starts
  // an attack on it (set by the impact states when a hit lands); the
  // attack start position of a hidden enemy.
  float attackGrace = 0.0f;
  Vec3f attackStartPos{0, 0, 0};
};

class CreaturesMove_G : public LodMove_K, public CreatureMoveVars_G {
 public:
  // The most passes the state machine makes in one frame.
  static constexpr int kMaxStatePasses = 9;

  static BaseObject_K* NewObject();
  CreaturesMove_G();
  ~CreaturesMove_G() override;
  CreaturesMove_G(const CreaturesMove_G&) = delete;
  CreaturesMove_G& operator=(const CreaturesMove_G&) = delete;
  void Init() override;
  void Reset() override;
  bool MarkHandles() override;
  void ActionOnActivate() override;
  void ActionOnDeactivate() override {}
  void Update(float dt) override;
  using LodMove_K::Update;
  // The collision pass's zone update.
  void Update(SeadZone_K& zone, const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt,
              long piece) override;
  void ResetPosAndRot(const Vec3f& pos, const Quat& rot) override;
  void RestoreCollision(SeadZone_K& zone, long piece) override;
  void UpdateShadow(SeadZone_K& zone, float dt, long piece) override;
  long UpdateCollisionLineFlag(const ColLineResult_K& result, const Vec3f& pos, long piece) override;
  long UpdateCollisionSphereFlag(const ColSphereResult_K& result, const Vec3f& pos) override;
  float GetReflexLimitAngle() override { return reflexLimitAngle; }
  // The pass's questions, with the creature's answers.
  float GetDepthAdd() override { return 0.1f; }
  float GetSLidingSlopeAngle() override { return 0.5f; }
  float GetSLidingMaxSlopeAngle() override { return 0.5f; }
  float GetHCollMinAngle() override { return 0.5f; }
  // The zone camera's feedback is not kept.
  void SetCameraDirFromZone(Vec3f&) override {}
  void SetCameraPos(Vec3f&) override {}
  Vec3f GetCameraDirFromZone() override { return VEC3F_NULL; }
  Vec3f GetCameraPos() override { return VEC3F_NULL; }
  float ClingEdgeBack() override;
  float ClingEdgeAddY() override { return -0.02f; }
  float ClingEdgeRayAdd() override;
  float ClingEdgeLandDist() override;

  // The mover's own virtual operations.
  // Fills the frame's command: the computer's program of commands.
  virtual void GetCurrentCommand(float dt, PCommand_K& command);
  virtual float GetRunSpeed();
  virtual float GetDashSpeed();
  virtual void SetReflexLimitAngle(float a) { reflexLimitAngle = a; }
  // The engine's ground normal and the two copies the speed integrators and
  // the tilt read, for the states that set the ground's up themselves.
  void SetGroundNormals(const Vec3f& n) {
    groundNormal_ = n;
    keptGroundNormal = n;
    groundUp = n;
  }

  // The per-frame body of Update (not run while the game is paused).
  void Update_Master(float dt);
  // Called every frame by the creature manager, active or not.
  void PermanentUpdate(float dt);
  void ManageMaxSkelToDraw(float dt);
  // The world position of the main player's viewport camera; zero without.
  Vec3f GetCameraPosition();
  void StartDebugJumpLength();

  // Refreshes the cached agent and node pointers that are still null.
  void UpdateFastPtrs();
  bool GetIsPlayerFlag();
  long GetPlayerId();
  bool GetIsSkelFlag();
  // A hook of the derived movers.
  virtual void UnHideNeededMesh() {}
  // A player standing on ground in WAIT: its mover forgets the fall volume
  // it was in and that a catcher let it go.
  virtual void OnGroundInWait() {}

  // Placement, in world coordinates. The flags: move the linked objects, one
  // without effect, and teleport (the speed model then starts afresh).
  void SetMyPos(const Vec3f& pos, bool moveLinked, bool unused, bool teleport);
  void SetMyPosAndRot(const Vec3f& pos, const Quat& rot, bool moveLinked, bool unused, bool teleport);
  void SetMyPositionToFaceNow(const Vec3f& target, bool moveLinked, bool unused);
  // Also kept for the next collision pass.
  void SetMyFuturePos(const Vec3f& pos, bool teleport);
  void SetMyFuturePosAndRot(const Vec3f& pos, const Quat& rot, bool teleport);
  void SetMyFuturePosAndRotToCheckPoint();
  // The horizontal facing, normalised: false (with the unflattened front)
  // when the creature faces straight up or down.
  bool GetPersoHDir(Vec3f& out);

  // Speeds and directions.
  void SetTotalSpeed(const Vec3f& v);
  void SetRunForce(const Vec3f& v);
  void SetEffectiveSpeed(const Vec3f& v);
  void SetVerySmoothEffectiveSpeed(const Vec3f& v);
  void SetNormalizedTotalSpeed(const Vec3f& v) { normalizedTotalSpeed = v; }
  void SetWatchTotalSpeed(const Vec3f& v);
  void SetWalkDirection(const Vec3f& d);
  void SetPositionToFace(const Vec3f& p);
  void ClearPositionToFace() { faceTargetValid = 0; }

  // Takes the creature out of the world's collision around a caller's own
  // queries, and puts it back.
  void CollisionOff();
  void CollisionOn();

  // Out of play for a cut-scene, and back (the arguments have no effect).
  void StartMissionNonInteractiveState(bool, bool, bool, bool);
  void StartMissionInteractiveState(bool);

  void SetDead(bool dead);
  void SetFireRunTime(float t);

  // Steps of the update filled by their own subjects.
  // The ground and moving-object probe: 0 when no ground is under the
  // creature and its state does not run without.
  virtual int UpdateMovingObjectParams(float dt);
  // Casts the segment against the creature's world without hitting the
  // creature itself; the distance, normal and whole result of a hit go to
  // the pointers given (each may be null). The flag changes nothing.
  bool GetCollisionLinesGround(const Segment_K& segment, float* distance, Vec3f* normal, bool flag,
                               ColLineResult_K* result);
  // Whether the creature's collision sphere, moved to the position, touches
  // the world; the first contact goes to the result. After a contact the
  // creature stays out of the collision until its next parameter update.
  bool DoesPositionCollide(Vec3f& pos, ColSphereResult_K& result);
  // A contact of the body that counts as a wall for the states.
  bool IsWallContact(const ColSphereResult_K& result) const;
  // The head and pelvis bones' orientation, once a frame after placing.
  void OrientPelvisFromGround(float dt);
  void OrientHead(float dt);
  // Turns the head bone toward a world direction (back to its rest direction
  // when asked), at most 0.75 rad from rest and 15 rad/s, with the weight.
  void TurnHeadTowards(float dt, bool& reset, const Vec3f& wanted, Vec3f& current, Node_K* node, bool backToRest,
                       float weight);
  // A guard's head toward the main player (the node's own creature, not
  // this mover's, is turned).
  void TurnHeadTowardsPlayer(float dt, bool& reset, Vec3f& current, Node_K* node, bool backToRest);
  // The skeleton of the creature's animation player, null without; its
  // bone count (0 without).
  virtual Skel_K* GetSkel() const;
  long GetSkelBoneCount() const;
  // The bone manipulator of the creature, null without.
  virtual CreaturesBoneManip* GetBoneManip() const;
  // A bone's animated position in the world; null vector without the bone.
  Vec3f GetBoneOrgPosInWorld(int bone);
  // A bone's rest rotation relative to its parent's; identity without.
  Quat GetBoneOrgRotLocal(int bone);
  virtual void ComputeRunForce(float dt, PCommand_K& command);
  virtual void LimitTotalSpeed();
  // Measures how fast the node really moved since the last sample.
  void ComputeEffectiveSpeed(float dt);
  // Recomputes runSpeed from the agent (left as it is without one).
  void GetComputeRunSpeed();
  float GetGroundStickyness() const { return 1.0f; }
  float GetGroundGrip() const { return 1.0f; }
  // The creature's tunable n, read from its agent's block of parameters.
  float Tunable(long n) const;
  // The kind of the AI command being run, -1 without one.
  long CurrentCommandKind() const;
  virtual void MoveNodeFromAnim(float dt);
  virtual void Update_Rat(float dt, PCommand_K& command);
  // Runs the program of commands: 1 when a command ran.
  virtual int GetMachineCommand(float dt, PCommand_K& command);
  // Keeps the commands and starts the program over at its first.
  void ReStartCommandStack();
  // Empties the program, keeping its storage.
  void ResetCommandStack();
  // Appends a copy of the record (emptying the program first on reset); a
  // record whose type names no executor is refused with a report.
  bool PCom_AddCommand(bool reset, const PCom_K& com);
  // The builders: each fills the fields its command reads, node left null.
  bool PCom_GOTOABSPOS(bool reset, const Vec3f& pos, float speed, float radius);
  bool PCom_GOTONODE(bool reset, const char* name, float speed, float radius);
  bool PCom_WAITFOR(bool reset, float seconds);
  bool PCom_RESTART(bool reset);
  bool PCom_AVOIDNODE(bool reset, const char* name, float speed, float distance, float cohesion);
  bool PCom_FOLLOWSPLINE(bool reset, const char* name, float speed, float wander);
  bool PCom_FS_CONST(bool reset, const char* name, float speed, float wander);
  bool PCom_RaceRaft(bool reset);
  // The node of that name in the creature's world; null without.
  Node_KHdl FindWorldNode(const char* name) const;
  // The creature's node, null without: the AI commands steer from it.
  using LodMove_K::NodePtr;
  void StopSpeeded();
  // A player blinks for t seconds (after a hit), faster as the time runs
  // out; at its end, or stopped, every object of its skeleton shows again.
  void StartFlashing(float t);
  void StopFlashing();
  void UpdateFlashing(float dt);
  void UpdateMeshVisibility();
  // The shield animation on the second layer, while the creature is wedged.
  void StartAnimBlindageIfNeeded();
  void StopAnimBlindageIfNeeded();
  // Asks for a line of the level's dialogue groups of the event; the line
  // is said once its delay has run out (PlayDialog), and stopped again.
  void WantGroupDialog(const Name_K& event);
  void PlayDialog();
  void StopLastDialog();
  // The water surface found above or under the creature and how deep the
  // creature is under it, kept for the state tools by the engine's depth
  // update.
  float GetDepthOrigin() override { return depthOrigin; }
  void SetDepthOrigin(float origin) override { depthOrigin = origin; }
  void SetDepthValue(float value) override { depthValue = value; }
  float GetDepthValue() const { return depthValue; }

  // Attaches the shared state table (once, from Init).
  void InitStateFuncs();
  // Runs the state machine for one frame with the frame's derived command.
  void ManageStates(float dt, PCommand_K& command);
  // Takes effect at the state machine's next pass; the current state again
  // changes nothing.
  void SetCurrentState(MOVE_STATES state) { currentState = state; }
  // The form used from outside the creature: refused while the current
  // state is locked.
  void SetExtCurrentState(MOVE_STATES state);
  // Enters the state even when it is current (restarting it without its
  // leaving code), after dropping a carried object and letting go of the
  // rope and jump point the creature was bound to.
  void ForceCurrentState(MOVE_STATES state);
  // Back to INIT, entered from INVALIDSTATE at the next pass.
  void ResetStates();
  // How states change state: a state that goes to itself restarts (first
  // frame again, its own leaving code skipped).
  void GoToState(MOVE_STATES state);

  // Puts a function in the shared table, for the states of the layers above
  // (bound at start-up); returns the one it replaces.
  static StateFunc_G BindStateFunc(MOVE_STATES state, StateFunc_G func);
  static const StateFuncSharedTab& GetStateFuncTab() { return StateFuncTab; }

  // The state machine.
  const StateFunc_G* stateFuncs = nullptr;
  MOVE_STATES currentState = INIT;
  // The state left at the last transition.
  MOVE_STATES previousState = INVALIDSTATE;
  // The state whose function last ran as current: a difference from
  // currentState is a transition still to be made.
  MOVE_STATES lastRunState = INVALIDSTATE;
  uint8_t isFirstFrame = 0;
  uint8_t isLeaving = 0;
  // Seconds in the current state, excluding the frame being run.
  float timeInState = 0.0f;
  // Per state, seconds since it was last current; -1 never since the reset.
  float timeSinceState[MOVE_STATES_COUNT];

  // What the creature is bound to; Init, Reset and ForceCurrentState let go.
  CreatureRope_G* currentRope = nullptr;
  // What the creature's weight does to the rope it is bound to.
  float ropeFactor = 1.0f;
  // Seconds before a rope or beam may be caught again.
  float ropeGrabDelay = -1.0f;
  ObjPointJump_G* currentPointJump = nullptr;
  float pointJumpGrabDelay = -1.0f;
  float ropeAbscissa = 0.0f;
  float ropeHangOffset = 0.0f;
  // The bumper pad the creature is on.
  CreatureBumper_G* currentBumper = nullptr;
  BaseObject_K* currentRaft = nullptr;

  // The program of commands and the last derived pad command.
  DynArray_K<PCom_K, 1, 0, 1, 4> commandStack;
  int32_t commandIndex = 0;
  // The command that ran last; -1 makes the next run a first frame.
  int32_t commandLastIndex = -1;
  // The program a cut-scene walk set aside (and where it stood), given back
  // when the walk ends; walkProgramKept while it is held.
  DynArray_K<PCom_K, 1, 0, 1, 4> walkProgram;
  int32_t walkProgramIndex = 0;
  uint8_t walkProgramKept = 0;
  // Seconds in the current command, 0 during its first frame.
  float commandTime = 0.0f;
  uint8_t commandFirstFrame = 0;
  // The program was once found handing over without end (reported once).
  uint8_t commandLoopReported = 0;
  // Seconds before the program's next trace line.
  float commandTraceTimer = 0.0f;
  // The state the state trace printed last.
  MOVE_STATES tracedState = INVALIDSTATE;
  Node_KHdl commandNode;
  PCommand_K lastCommand;

  // A player's lists of the creatures that see it and of the enemies that
  // threaten it (their agents): add puts one in once, otherwise it is taken
  // out.
  DynArray_K<Agent_KHdl, 4, 1, 1, 4> onSight, onDanger;
  void OnSightCreatures(bool add, Agent_K* creature);
  void OnDangerCreatures(bool add, Agent_K* creature);

  // The rope and beam states' balance lean (radians, 0 upright).
  float ropeLeanAngle = 0.0f;
  // The glide and hop tools (the rope, beam, point-jump, bumper, pole and
  // ball states, and the wall climb's straight link): the speed taken when a glide began, where the glide or hop
  // began and its target, and the hop's duration.
  float smoothSpeed = 0.0f;
  Vec3f smoothStart{0, 0, 0};
  Vec3f smoothTarget{0, 0, 0};
  float linkDuration = 0.0f;

  // The steps of the player's movement extras.
  void UpdateUnstick(float dt);
  void CatchInFlight(PCommand_K& command);
  void KeepPlayersApartOnRope(float dt);
  void ShowSkelObjects(bool show);

  // Binds the rope (null lets go). A rope too short to walk along (under
  // 1e-6) is refused: the creature is then bound to none.
  void SetCurrentRope(CreatureRope_G* rope);
  // A mission puts the player on the nearest rope or beam within 10 at its
  // nearest point, entering the rope's state afresh; 1.
  long ForcePlayerOnNearestRope();
  // A mission puts the player 1.0 above the nearest walking ball no player
  // rides, entering BALLWALKING afresh; the ball, null (nothing changes)
  // when every ball is ridden or there is none.
  Agent_K* ForcePlayerOnNearestBall();
  // The up direction a rope or beam state stands the creature by: the
  // ground normal and its two copies.
  void SetGroundUp(const Vec3f& up) {
    groundNormal_ = up;
    keptGroundNormal = up;
    groundUp = up;
  }

 protected:
  // The defaults of the state machine's fields.
  void InitVariables();
  void ResetSupports();
  // The world of the creature's node, null without.
  World_K* NodeWorld() const;
  // Puts the creature's collision back through a zone of its own.
  void CollisionBack();
  // Stops the burning effect and plays its end, for a player.
  void StopBurning();
  bool IsPlayerCreature();
  bool IsOnBallOrRope() const;
  void MoveLinkedObjects(bool moveLinked);
  // Derives the frame's command from the last one and keeps it.
  void TakeCommand(PCommand_K& command, float dt);
  // Appends a command naming a node or spline, its name cut to fit.
  bool AddNamed(bool reset, int32_t type, const char* name, float speed, float radius, float size);
  // One frame of the program: 1 when a command ran.
  int RunProgram(float dt, PCommand_K& command);
  // A line a second on the console, while the start-up script asks for it;
  // a line at each change of state while the console variable of the state
  // trace is set.
  void TraceProgram(float dt);
  // A far creature animates in longer steps.
  void SetAnimationInterval();
  bool FallsIntoWater(const CreatureGameServices_G& game) const;
  // Steps of the zone update.
  void PlaceNode(const Vec3f& pos, const Quat& rot);
  void BlendWalkDirection(float dt);
  void UpdateTailRoll(const Vec3f& turn, float dt);
  // A player's weight on the physics bodies beneath it.
  void PressOnPhysics(float dt);
  void UpdateSplashes(const CreatureGameServices_G& game);

 private:
  void ReleaseStateFuncs();

  static StateFuncSharedTab StateFuncTab;
};
