/*
 * Hangs a row of box volumes under a parent node, each as a collision volume record, a node that
 * refers to it and, where the table gives lines, a UserDefine_K record. Each node is placed in the
 * world through DemoMovers::Place before it is written. The caller's world and parent records are
 * changed in memory only, so both have to be written after this call.
 */
#include "tools/demodisc/DemoMissions.h"

#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CollisionVolRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/UserDefineWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoMovers.h"

namespace DemoMissions {

namespace {

struct VolumeSpec {
  const char* name;
  const char* agentClass;
  const char* lines;  // null for none
  const float* at;
  // The box's underside relative to the node, then its full extents in x, y and z.
  float bottom, size[3];
};

}  // namespace

void AddVolumes(BigFileWriter& w, WorldRecord& world, const char* parent, NodeRecord& parentRecord) {
  const auto id = [](const std::string& s) { return BigFileWriter::Id(s); };
  const VolumeSpec volumes[] = {
      {kVolumes[0], "MissionVolumeAgent_G", nullptr, kVolumeAt[0], 0.0f, {kVolumeSize[0], kVolumeSize[1], kVolumeSize[2]}},
      {kVolumes[1], "MissionVolumeAgent_G", nullptr, kVolumeAt[1], 0.0f, {kVolumeSize[0], kVolumeSize[1], kVolumeSize[2]}},
      {kJumpGate, "VolumeDelayedStart_G", kJumpGateLines, kJumpGateAt, kJumpGateBottom,
       {kJumpGateSize[0], kJumpGateHeight, kJumpGateSize[1]}},
  };
  constexpr int n = static_cast<int>(std::size(volumes));
  // Replaces the parent's first son, so sons it already had would drop out of the chain.
  parentRecord.headSon = id(volumes[0].name);
  for (int i = 0; i < n; ++i) {
    const VolumeSpec& v = volumes[i];
    CollisionVolRecord volume;
    // The box is given by its centre, so half the height is added to the bottom: a height of 4 on
    // a bottom of 0 would centre it at 2.
    volume.boxes = {CollisionVolBoxRecord::Aligned(0, v.bottom + v.size[1] / 2, 0, v.size[0], v.size[1], v.size[2])};
    volume.agentClass = id(v.agentClass);
    const std::string object = std::string(v.name) + "_VOL";
    const VolumeResource res = CollisionVolRecordWriter::Resource(id(object), volume);
    w.AddRawRecord(id("CollisionVol_K"), id(object), res.links, res.data);

    NodeRecord r;
    for (int k = 0; k < 3; ++k) {
      // Local and world translation get the same values, which holds only while the parent sits
      // unturned at the origin.
      r.translation[k] = r.world[12 + k] = v.at[k];
      r.invWorld[12 + k] = -v.at[k];
    }
    r.object = id(object);
    r.parent = id(parent);
    if (i > 0) r.prevBrother = id(volumes[i - 1].name);
    if (i + 1 < n) r.nextBrother = id(volumes[i + 1].name);
    if (v.lines) {
      const std::string text = std::string(v.name) + "_LINES";
      w.AddRecord("UserDefine_K", text, {}, WriteUserDefine(v.lines));
      r.userDefine = id(text);
    }
    float sphere[4];
    CollisionVolRecordWriter::BoundingSphere(volume, sphere);
    // The sphere comes from the box in the node's own space; adding the node's position moves it
    // into the world's.
    for (int k = 0; k < 3; ++k) sphere[k] += v.at[k];
    DemoMovers::Place(world, v.name, r, sphere);
    w.AddRecord("Node_K", v.name, {}, NodeRecordWriter::Write(r));
  }
}

}  // namespace DemoMissions
