#pragma once
// An enemy: a friend-like character that the player's attacks hurt. Its
// perception, attacks, reactions to blows and its three AI commands (the
// patrol it follows, its attack and its respawn) come from the keyword lines
// of its node, read when it registers with its game; its spawn point pushes
// the patrol (or the respawn) as its program.
#include "game/characters/Friends_G.h"
#include "game/core/ExtScript_G.h"
#include "game/creatures/PCom_K.h"

// The three numbers of an ejection jump: height, length, speed.
struct EnemyEject_G {
  float height = 0.0f;
  float length = 0.0f;
  float speed = 0.0f;
};

class Enemies_G : public Friends_G {
  ABC_AGENT_CLASS(Friends_G)

 public:
  // Types of the AI commands the keyword lines choose.
  static constexpr int32_t kNoCommand = PCOM_NONE;
  static constexpr int32_t kGoRound = PCOM_GOROUND, kGoLine = PCOM_GOLINE, kGoSquare = PCOM_GOSQUARE,
                           kDontMove = PCOM_DONTMOVE, kDoNothing = PCOM_DONOTHING, kStayAttack = PCOM_STAYATTACK,
                           kChase = PCOM_CHASE, kChaseOnSpline = PCOM_CHASEONSPLINE, kHide = PCOM_HIDE,
                           kThief = PCOM_THIEF, kWanderingSpline = PCOM_WANDERINGSPLINE,
                           kThrowingGuard = PCOM_THROWINGGUARD, kRespawnOnSpline = PCOM_RESPAWNONSPLINE,
                           kTapette = PCOM_TAPETTE;
  // The enemy's mover event bit of the enemies that move without the decor.
  static constexpr uint64_t kNoDecorEvent = uint64_t{0x2} << 32;

  static BaseObject_K* NewObject();
  static void InitClass();

  Enemies_G();
  bool IsEnemy() override { return true; }
  float GetPersoHeight() override { return height; }
  float GetParameterSPEED() override { return speed; }
  float GetRunAnimSpeed() override { return runAnimSpeed; }
  float GetWalkAnimSpeed() override { return walkAnimSpeed; }
  // Replaces the tunables' running gravity in the speed integrators.
  float GetRunningGravity() override { return runningGravity; }
  bool HasBallImpactable() override { return ballImpact; }
  void SetRunningGravity(float gravity) override { runningGravity = gravity; }
  // 0 for the enemies declared to move without the decor, else 9.81.
  void RestoreDefaultRunningGravity() override;
  // Takes the spawn point's node as its home, reads its lines and pushes
  // its default command.
  void GetCommandsFromUserdefine() override;
  // With reset: the respawn slot when set, else the default slot when set.
  void CheckDefaultCommand() override;

  // Every setting back to its default and the three commands empty.
  void Start();
  // Reads the keyword lines of the enemy's node over the current settings.
  void InterPretUserDefine();
  // Applies one keyword line; an unknown keyword changes nothing.
  void InterpretKeywordLine(const char* line) override;
  // Takes the enemy out of its game: hidden, asleep, its mover stopped.
  void KillEnemy();

  PCom_K defaultCommand;
  PCom_K attackCommand;
  PCom_K respawnCommand;

  bool alarm = false;
  bool instaDefeat = false;
  float seeDist = 3.0f;
  bool seeVolume = false;
  bool seeVolumeObject = false;
  bool seeFront = false;
  bool seeGuard = false;
  float attackDist = 2.0f;
  bool nearAttack = false;
  float nearAttackValue = 0.5f;
  bool bounceAttack = false;
  float bounceAttackValue = 0.5f;
  bool chargeAttack = false;
  bool thiefAttack = false;
  float thiefAttackValue = 0.6f;
  bool throwAttack = false;
  float throwValue = 4.0f;
  float stickImpact = 1.0f;
  float punchImpact = 0.5f;
  float bombImpact = 0.0f;
  bool ballImpact = false;
  bool stickEject = false;
  EnemyEject_G stickEjectJump{0.2f, 0.4f, 0.7f};
  bool punchEject = false;
  EnemyEject_G punchEjectJump{0.15f, 0.25f, 0.6f};
  // Name of the particle effect of an ejection; empty for none.
  char ejectFx[kExtWordSize] = {};
  // Name of the particle effect played on the skeleton when hit; empty for
  // none.
  char impactFx[kExtWordSize] = {};
  float dazedTime = 0.0f;
  bool dazedImpact = false;
  float slideDist = 1.3f;
  float height = 0.2f;
  float speed = 1.4f;
  float runAnimSpeed = 1.0f;
  float walkAnimSpeed = 1.0f;
  float runningGravity = 9.81f;
  bool noTapetteImpact = false;
  bool wrath = false;
  bool noHighDetection = false;
  // Where the enemy was last hit: written by the impact state, read by the
  // death state.
  Vec3f lastHitPosition{0, 0, 0};

 protected:
  const char* MoverClass() const override { return "EnemiesMove_G"; }
  void ReadSettings() override;
};
