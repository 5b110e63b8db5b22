#pragma once
// The lights of the demo level: a directional sun, an omni lamp over the
// third box, a layer of height fog and a small navigation graph on the ground,
// hung after ROOT's last son as the brothers "Sun" and "Mist". The sun's son
// is the lamp and the fog's son carries the graph, so that each passes its
// light or fog down to a node of its own.
#include <cstdint>

class BigFileWriter;
struct WorldRecord;

namespace DemoLights {

inline constexpr const char* kSun = "Sun";
inline constexpr const char* kLamp = "Lamp";
inline constexpr const char* kMist = "Mist";
inline constexpr const char* kPaths = "Paths";
// The fog's plane height and the depth over which it thickens to full.
inline constexpr float kFogBase = 2.0f;
inline constexpr float kFogDepth = 8.0f;
// The direction from the level toward the sun (unit): 45 degrees up, from
// the south-west.
inline constexpr float kSunDir[3] = {-0.35355339f, 0.70710678f, -0.61237244f};
// The lamp's place and reach.
inline constexpr float kLampAt[3] = {0, 8, 40};
inline constexpr float kLampReach = 12.0f;
// Within this distance the lamp shines at full strength.
inline constexpr float kLampFull = 4.0f;
// The graph's vertices on the ground (x, z), in record order: the row 0-1-2
// in front of the boxes and the detour 0-3-4-2 south of it.
inline constexpr float kPathPoints[5][2] = {{-30, 20}, {0, 20}, {30, 20}, {-30, -20}, {30, -20}};

// Writes the records of the lights' nodes and objects and lists the graph in
// the world; prevBrother is the id of the brother before the sun under ROOT,
// nextBrother that of the brother after the fog (0 for none). The sun lights
// the nodes below it only: firstLit to lastLit, brothers already written
// under it, come before the lamp as its sons (0 and 0 for the lamp alone).
// Returns the sun's node id.
uint32_t AddLights(BigFileWriter& writer, WorldRecord& world, uint32_t prevBrother, uint32_t nextBrother = 0,
                   uint32_t firstLit = 0, uint32_t lastLit = 0);

}  // namespace DemoLights
