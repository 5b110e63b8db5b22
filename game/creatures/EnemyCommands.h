#pragma once
// The enemy perception, the guards' patrol along the level's wandering
// network with their view cone, the throwing guard's watch, and the
// executors of the chase, thief, race, respawn and trap commands (built in
// ChaseCommands.cpp).
#include <cstdint>

#include "game/creatures/PCom_K.h"

class Agent_K;
class Node_K;

// An enemy's sight, from its keyword lines.
struct CreatureEnemySight_G {
  float seeDist = 3.0f;
  bool seeVolume = false;
  bool seeVolumeObject = false;
  bool seeFront = false;
  bool seeGuard = false;
  bool nearAttack = false;
  bool chargeAttack = false;
};

// The mover's event bits the guards and the perception use.
inline constexpr uint64_t kPerceivedEvent = 0x20000;
inline constexpr uint64_t kTouchedByHeroEvent = uint64_t{0x1} << 32;
inline constexpr uint64_t kSeesHeroEvent = uint64_t{0x4} << 32;
inline constexpr uint64_t kHeroInConeEvent = uint64_t{0x8} << 32;
inline constexpr uint64_t kThrowingAlertEvent = uint64_t{0x10} << 32;
inline constexpr uint64_t kInFallVolumeEvent = uint64_t{0x80} << 32;
inline constexpr uint64_t kTouchDamageEvent = 0x4000000;

// Whether the enemy perceives the game's first player this frame: 1 (and
// the perceived bit set) or 0. A distance sighting is remembered for a
// second, a volume sighting only while the player stays in the volume.
int EnemyPerception(CreaturesMove_G* m, float dt);

// The guards' sight questions. The cosine of the horizontal angle between
// the gaze and the way to the target, 0 when the target is as far as the
// distance or farther, on the origin, or not in front.
float GuardInSight(const Vec3f& target, const Vec3f& origin, const Vec3f& gaze, float distance);
// Whether a guard may see at all from its spawn point: true without a
// detection volume under it, else while the volume is occupied.
bool GuardCanSee(const Node_K* spawn);
// Whether a ray from the eye reaches the hero's body within the distance;
// neither the guard nor the hero blocks it.
bool GuardTestEyeCollision(CreaturesMove_G* guard, const Vec3f& eye, float distance, CreaturesMove_G* hero);
// Whether the guards can see the player: not while it is caught, unseen
// for a while, invincible, the cook, or the stealth extra is on.
bool PST_CanBeSeen(CreaturesMove_G* hero);
// The game's first player's mover, null without.
CreaturesMove_G* PST_GetHero(CreaturesMove_G* m);

int ChaseOnSpline(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int Hide(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int Thief(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int RaceRaft(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
// Walks the wandering network, pausing at each end with its animation;
// a "SEE_GUARD" guard also watches for the player. Always 0.
int WanderingSpline(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
// Stands at the spawn point, watches at any range, turns to the player and
// throws; touching it hurts the player. Always 0.
int ThrowingGuard(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int RespawnOnSpline(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
int Tapette(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com);
