#pragma once
// Where the demo level's player drowns and dies: the pool "POOL", a mesh
// whose one collision box is water to fall into (the water bit, ground kind
// 3, material kind water), its top just over the pond's surface, so that a
// player walking onto the pond is in it; the death cut-scene's place "RTC_DEATH" beside
// it with the player's place "PERSO_POS" below it; and the spot
// "POOL_START" on the pond's north bank, facing the pool. They hang under
// "DeathPlaces", a son of ROOT at the origin. The drowning's cut-scene
// "DTH_DROW" (2 s: a camera over the pool and the script's fade from black)
// comes in a packed file of its own, RTC/DTH_DROW.DRV, as the death states
// load it. The player's tunables of the splash's hop and the pool run's
// scripted input (POOL.INP) come with them.
#include <cstdint>
#include <string>

#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoTextFile.h"

class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoDeath {

inline constexpr const char* kParent = "DeathPlaces";
inline constexpr const char* kPool = "POOL";
inline constexpr const char* kDeathNode = "RTC_DEATH";
inline constexpr const char* kPersoPos = "PERSO_POS";
inline constexpr const char* kPoolStart = "POOL_START";
// The pool covers the pond (x -45 to -29, z -90 to -74); its top stands a
// little over the pond's surface.
inline constexpr float kPoolAt[3] = {-37.0f, 0.0f, -82.0f};
inline constexpr float kPoolHalf = 8.0f;
inline constexpr float kPoolTop = 0.35f;
inline constexpr uint32_t kPoolFlags = 0x8 | (3u << 22) | (1u << 18);
inline constexpr float kDeathAt[3] = {-37.0f, 0.0f, -70.0f};
inline constexpr float kPersoPosAt[3] = {0.0f, 0.0f, 2.0f};
inline constexpr float kPoolStartAt[3] = {-37.0f, 0.0f, -72.0f};

// The cut-scene.
inline constexpr const char* kRtc = "DTH_DROW";
inline constexpr const char* kRtcBigFile = "RTC/DTH_DROW.DRV";
inline constexpr float kRtcDuration = 2.0f;
inline constexpr const char* kRtcCamera = "DTH_DROW_CAM";
inline constexpr const char* kRtcCameraNode = "DTH_DROW_CAM_NODE";
// Relative to the cut-scene's place, south of the pool, looking north at it.
inline constexpr float kRtcCameraAt[3] = {0.0f, 4.0f, -20.0f};

// The hop out of a splash (tunables 37, 38, 39: height, length, speed times
// the run speed), steered by the stick.
struct Tunable {
  int n;
  float value;
};
inline constexpr Tunable kTunables[] = {{37, 0.5f}, {38, 1.0f}, {39, 1.0f}};
std::string ParameterLines(int block);

// The pool run's input: idle until the cut-scene has played and the player
// stands on the spot, then the stick pushed forward: the player walks south
// onto the pond and splashes on through the pool until it drowns; the
// stick is let go once the drowning holds the pad, so the player waits at
// its checkpoint.
inline constexpr const char* kInputFile = "POOL.INP";
inline constexpr long kWalkFrame = DemoInput::kPlayStart + 60;
inline constexpr long kStopFrame = DemoInput::kPlayStart + 240;
inline constexpr long kInputFrames = DemoInput::kPlayStart + 900;
using Frame = DemoTextFile::Pad;
Frame At(long frame);

// The pool and the places, under the parent (the node kParent at the
// origin), whose record (not yet written) takes the first as its head son.
void AddNodes(BigFileWriter& writer, WorldRecord& world, const char* parent, NodeRecord& parentRecord);
void AddRtc(BigFileWriter& writer);
// Writes RTC/DTH_DROW.DRV and POOL.INP under root; false, with a message,
// on failure.
bool WriteFile(const std::string& root, std::string& error);

}  // namespace DemoDeath
