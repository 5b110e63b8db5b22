#pragma once
// The demo level's hits, under the group node "IMPACTS" (a son of ROOT, at
// the origin), on the flat ground south-west of the start: the spot
// "IMPACT_START" the impact run puts the player on; the fire volume
// "FIRE_VOLUME" south of it, where the camera looks (a trigger volume whose
// agent, the stand-in of the impact volumes, sets the player burning and
// throws it back); and north of the spot the checkpoint volume
// "CHECKPOINT_VOLUME", which sends the
// player entering it the checkpoint message (165) and whose child
// "CHECKPOINT_TARGET" is where the player comes back. The player's tunables
// of the hits and the scripted input of the impact run (IMPACT.INP) come
// with them.
#include <string>

#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoTextFile.h"

class BigFileWriter;
struct NodeRecord;
struct WorldRecord;

namespace DemoImpact {

inline constexpr const char* kGroup = "IMPACTS";
inline constexpr const char* kStart = "IMPACT_START";
inline constexpr const char* kFire = "FIRE_VOLUME";
inline constexpr const char* kCheckpoint = "CHECKPOINT_VOLUME";
inline constexpr const char* kTarget = "CHECKPOINT_TARGET";
inline constexpr float kStartAt[3] = {-40.0f, 0.0f, -40.0f};
// The volumes' nodes (on the ground) and their boxes' full sizes, centred
// 1 above; the target is 3 north of the checkpoint volume.
inline constexpr float kFireAt[3] = {-40.0f, 0.0f, -44.0f};
inline constexpr float kFireSize[3] = {6.0f, 2.0f, 2.0f};
inline constexpr float kCheckpointAt[3] = {-40.0f, 0.0f, -35.0f};
inline constexpr float kCheckpointSize[3] = {8.0f, 2.0f, 2.0f};
inline constexpr float kTargetOffset[3] = {0.0f, 0.0f, 3.0f};
inline constexpr int kCheckpointMessage = 165;

// The player's tunables of the hits: the throw's height, length and speed
// (19, 20, 21), the fall height that hurts and the height per further hit
// point (42, 43), and the seconds of the burning run (113).
struct Tunable {
  int n;
  float value;
};
inline constexpr Tunable kTunables[] = {{19, 0.6f}, {20, 1.5f}, {21, 1.0f}, {42, 4.0f}, {43, 1.0f}, {113, 2.5f}};
std::string ParameterLines(int block);

// The impact run's input: idle until the cut-scene has played and the
// player stands on the spot, then the stick pushed forward (the player
// walks south, the way the camera looks, into the fire volume), let go once
// the hit has thrown it.
inline constexpr const char* kInputFile = "IMPACT.INP";
inline constexpr long kWalkFrame = DemoInput::kPlayStart + 60;
inline constexpr long kStopFrame = DemoInput::kPlayStart + 150;
inline constexpr long kInputFrames = DemoInput::kPlayStart + 420;
using Frame = DemoTextFile::Pad;
Frame At(long frame);

// Adds the spot and the volumes as the sons of the group node, whose record
// (not yet written) takes the first of them as its head son.
void AddNodes(BigFileWriter& w, WorldRecord& world, const char* group, NodeRecord& groupRecord);
bool WriteInput(const std::string& root, std::string& error);

}  // namespace DemoImpact
