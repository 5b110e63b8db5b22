#pragma once
// The demo level's paths and zones: a spline "Path1" along two sides of the
// ground, a zone map "Zones1" (the play area, and a small zone around the
// trigger) and the trigger volume "Trigger1", a box the player's node can
// walk through, which sends its enter and leave messages and, on entering,
// starts the door fragment (DemoFragments).
#include <cstdint>

#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"

class BigFileWriter;

namespace DemoPaths {

inline constexpr const char* kPath = "Path1";
inline constexpr const char* kZones = "Zones1";
inline constexpr const char* kTrigger = "Trigger1";
// The trigger's box: centre and full sizes in world space.
inline constexpr float kTriggerAt[3] = {-20.0f, 1.0f, 0.0f};
inline constexpr float kTriggerSize[3] = {6.0f, 4.0f, 6.0f};
inline constexpr uint32_t kTriggerIn = 200;
inline constexpr uint32_t kTriggerOut = 201;

// Adds the three nodes, their objects and the trigger's place in the
// collision grid, as brothers following the node `after` (whose record, not
// yet written, takes the first of them as its next brother).
void AddPaths(BigFileWriter& w, WorldRecord& world, const char* after, NodeRecord& afterRecord);

}  // namespace DemoPaths
