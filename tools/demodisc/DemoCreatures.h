#pragma once
// The demo level's creatures, under Box1: the enemy "CREATURE01" standing on
// the ground slab south-east of the box, and the friend "FRIEND01" east of
// it, each the son of its spawn point (a node with a "GEN_NMY" line, whose
// lines give the character its program), and "FRIENDGOAL", the empty node
// on open ground the friend walks to; then the trap and the attack run's
// spot (DemoEnemyAttack). Each character's level of detail holds a
// creature's body spheres (the ground sphere "DURL" and the volume sphere
// "COLLECT"), the enemy's also the player's skin and its attack clips; the
// game makes its agent of the class its object's name is cloned to, and
// through it its mover.
#include <cstdint>

class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoCreatures {

inline constexpr const char* kCreature = "CREATURE01";
inline constexpr const char* kCreatureObject = "CREATURE01_LOD";
inline constexpr const char* kCreatureSpawn = "CREATURE01_GEN";
// The enemy patrols a square of half side 1.5 round its spawn point; it
// sees the player within 3, notices it with its alarm, then chases it and
// strikes at close range.
inline constexpr const char* kCreatureLines = "GEN_NMY Enemies_G;SQUARE 1.5 1;SEE_DIST 3;NEAR_ATTACK 0.25;CHASE;ALARM";
inline constexpr float kSquareHalfSide = 1.5f;
inline constexpr const char* kFriend = "FRIEND01";
inline constexpr const char* kFriendObject = "FRIEND01_LOD";
inline constexpr const char* kFriendSpawn = "FRIEND01_GEN";
inline constexpr const char* kFriendGoal = "FRIENDGOAL";
// The friend waits 2 s, then walks to its goal at half strength.
inline constexpr const char* kFriendLines = "GEN_NMY Friends_G;WAITFOR 2;GOTONODE FRIENDGOAL 50";
inline constexpr float kFriendWait = 2.0f;
// The object flag that lets the game make an agent of the class named after
// the object (the start-up script clones a character class under that name).
inline constexpr uint32_t kAgentOfObjectClass = 0x200000;
// Box1's centre, and where the characters and the goal stand on the slab.
inline constexpr float kBoxAt[3] = {-30.0f, 1.0f, 30.0f};
inline constexpr float kCreatureAt[3] = {-26.0f, 0.0f, 26.0f};
inline constexpr float kFriendAt[3] = {-22.0f, 0.0f, 30.0f};
inline constexpr float kFriendGoalAt[3] = {-22.0f, 0.0f, 24.0f};

// Adds the spawn points with their characters and the goal as the sons of
// Box1, whose record (not yet written) takes the first as its head son.
void AddCreatures(BigFileWriter& w, WorldRecord& world, const char* box, NodeRecord& boxRecord);

}  // namespace DemoCreatures
