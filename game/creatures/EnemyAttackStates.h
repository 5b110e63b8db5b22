#pragma once
// State functions of the creature state machine: enemies noticing the hero and
// their near, throw, bounce, charge and thief attacks.
#include "game/creatures/MoveStates.h"
#include "game/creatures/PCom_K.h"

int32_t PST_Func_Notice(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_NearAttack(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackSuccess(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackThrow(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackBounce(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackCharge(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackThief(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackChargeImpact(CreaturesMove_G* mover, float dt, PCommand_K& command);
int32_t PST_Func_AttackChargeSlide(CreaturesMove_G* mover, float dt, PCommand_K& command);

// An enemy's attack settings and commands, from its keyword lines. A reach
// that is negative or not a number is no attack.
struct CreatureEnemyAttack_G {
  bool alarm = false;
  bool nearAttack = false;
  float nearReach = 0.5f;
  bool bounceAttack = false;
  float bounceReach = 0.5f;
  bool chargeAttack = false;
  bool throwAttack = false;
  float throwTime = 4.0f;
  bool thiefAttack = false;
  float thiefReach = 0.6f;
  float slideDist = 1.3f;
  // The hidden enemy's reach, compared with the squared distance.
  float attackDist = 2.0f;
  bool noTapetteImpact = false;
  // Absent while their type is -1.
  PCom_K defaultCommand, attackCommand;
};

// The mover's event bits of the enemies' attacks.
inline constexpr uint64_t kAlarmEvent = 0x20000;
inline constexpr uint64_t kNoticedEvent = 0x40000;
inline constexpr uint64_t kNoticePendingEvent = uint64_t{0x40} << 32;
inline constexpr uint64_t kAnimActionEvent = 0x100;
inline constexpr uint64_t kNearAttackHit = 0x4000000;
inline constexpr uint64_t kBounceAttackHit = 0x2000000;
inline constexpr uint64_t kChargeAttackHit = 0x1000000;

// The enemy's attack settings; false for a creature that is no enemy.
bool PST_TOOLS_GetEnemyAttack(CreaturesMove_G* mover, CreatureEnemyAttack_G& out);
// The strike of an attack along the direction: it lands on a player whose
// node lies within 0.15 of the point 0.15 ahead of the enemy, setting the
// player's hit (the event bit unless `frozenBit` and interactions are
// frozen) and the enemy's action timer. True when it landed.
bool PST_TOOLS_AttackHit(CreaturesMove_G* enemy, CreaturesMove_G* player, const Vec3f& dir, uint64_t bit,
                         float actionTime, bool frozenBit);

// The tests that send a creature into these states.
bool PST_TOOLS_DoesNotice(CreaturesMove_G* mover, float dt);
bool PST_TOOLS_DoesLostObjective(CreaturesMove_G* mover);
bool PST_TOOLS_DoesNearAttack(CreaturesMove_G* mover);
bool PST_TOOLS_DoesAttackBounce(CreaturesMove_G* mover);
bool PST_TOOLS_DoesAttackThrow(CreaturesMove_G* mover);
bool PST_TOOLS_DoesAttackCharge(CreaturesMove_G* mover);
bool PST_TOOLS_DoesAttackThief(CreaturesMove_G* mover);
bool PST_TOOLS_DoesAttackSucceeded(CreaturesMove_G* mover);
