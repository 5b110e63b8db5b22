#pragma once
// The demo level's guard, under the group node "GUARDS" (a son of ROOT, at
// the origin) east of Wall1: two wandering walkways joined end to end,
// "WANDER1" west to east and "WANDER2" on north from its end, whose keyword
// lines send a walker back and forth over both (each end names the walkway
// to take next and the pause there); and the guard "GUARD01", the son of its
// spawn point "GUARD01_GEN", whose lines make it an enemy that wanders them
// and watches with the guards' view cone. Its body is CREATURE01's.
class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoGuard {

inline constexpr const char* kGroup = "GUARDS";
inline constexpr const char* kWander1 = "WANDER1";
inline constexpr const char* kWander2 = "WANDER2";
inline constexpr const char* kGuard = "GUARD01";
inline constexpr const char* kGuardSpawn = "GUARD01_GEN";
inline constexpr const char* kGuardLines = "GEN_NMY Enemies_G;WANDERINGSPLINE;SEE_GUARD;SEE_DIST 5";
// WANDER1's end leads on to WANDER2, WANDER2's end back along it, its start
// back along WANDER1, and WANDER1's start forward again.
inline constexpr const char* kWander1Lines = "WANDERING;END;ANIM 1;WAIT 0.5;SPLINE WANDER2;START;ANIM 2;WAIT 0.5;SPLINE WANDER1";
inline constexpr const char* kWander2Lines = "WANDERING;END;ANIM 3;WAIT 0.5;SPLINE WANDER2;START;ANIM 4;WAIT 0.5;SPLINE WANDER1";
inline constexpr float kWander1From[3] = {50.0f, 0.0f, -40.0f};
inline constexpr float kWander1To[3] = {54.0f, 0.0f, -40.0f};
inline constexpr float kWander2To[3] = {54.0f, 0.0f, -36.0f};
// The guard stands by WANDER1's start.
inline constexpr float kGuardAt[3] = {49.5f, 0.0f, -40.0f};

// Adds the walkways and the spawn point with its guard as the sons of the
// group node, whose record (not yet written) takes the first as its head son.
void AddGuard(BigFileWriter& w, WorldRecord& world, const char* group, NodeRecord& groupRecord);

}  // namespace DemoGuard
