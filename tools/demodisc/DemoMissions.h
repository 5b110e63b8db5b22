#pragma once
// The demo level's mission volumes: one trigger volume for each of the two
// collect missions, on nodes named after them ("MISSION_COLLECT1",
// "MISSION_COLLECT2"), whose volumes name their agent class,
// "MissionVolumeAgent_G": each volume takes its mission from its node's name.
// They stand on the slab west of the player's start, sons of the dummy
// "MISSIONS" at the origin.
class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoMissions {

inline constexpr const char* kParent = "MISSIONS";
inline constexpr const char* kVolumes[2] = {"MISSION_COLLECT1", "MISSION_COLLECT2"};
// Each volume's node (on the ground), and its box, centred 1 above it.
inline constexpr float kVolumeAt[2][3] = {{-10.0f, 0.0f, 10.0f}, {-10.0f, 0.0f, -10.0f}};
inline constexpr float kVolumeSize[3] = {3.0f, 2.0f, 3.0f};

// Adds the volumes, their objects and their places in the collision grid as
// the sons of the parent node standing at the origin.
void AddVolumes(BigFileWriter& w, WorldRecord& world, const char* parent, NodeRecord& parentRecord);

}  // namespace DemoMissions
