#pragma once
// The demo level's mission volumes: one trigger volume for each of the two
// collect missions, on nodes named after them ("MISSION_COLLECT1",
// "MISSION_COLLECT2"), whose volumes name their agent class,
// "MissionVolumeAgent_G": each volume takes its mission from its node's name.
// They stand on the slab west of the player's start, sons of the dummy
// "MISSIONS" at the origin. After them comes "JUMPGATE", a plain delayed-start
// volume ("VolumeDelayedStart_G", keyword line "INACTIVEWHILEJUMPING") where
// DEMO.INP's double jump comes down: it holds its reaction back until the
// hero is about to land. Nothing of them is drawn.
class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoMissions {

inline constexpr const char* kParent = "MISSIONS";
inline constexpr const char* kVolumes[2] = {"MISSION_COLLECT1", "MISSION_COLLECT2"};
// Each volume's node (on the ground), and its box, centred 1 above it.
inline constexpr float kVolumeAt[2][3] = {{-10.0f, 0.0f, 10.0f}, {-10.0f, 0.0f, -10.0f}};
inline constexpr float kVolumeSize[3] = {3.0f, 2.0f, 3.0f};

inline constexpr const char* kJumpGate = "JUMPGATE";
inline constexpr const char* kJumpGateLines = "INACTIVEWHILEJUMPING";
// Its node and its box, from the ground up, stand where the hero waits after
// the walk and jumps: he walks into it, rises out of it through its top on
// the jump and comes down into it again from above, still higher than half
// his height (his body sphere reaches from 0.1 to 1.1 above his feet).
inline constexpr float kJumpGateAt[3] = {6.9f, 0.0f, 6.9f};
inline constexpr float kJumpGateBottom = 0.0f, kJumpGateHeight = 1.5f;
inline constexpr float kJumpGateSize[2] = {3.0f, 3.0f};

// Adds the volumes, their objects and their places in the collision grid as
// the sons of the parent node standing at the origin.
void AddVolumes(BigFileWriter& w, WorldRecord& world, const char* parent, NodeRecord& parentRecord);

}  // namespace DemoMissions
