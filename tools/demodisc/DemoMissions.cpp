#include "tools/demodisc/DemoMissions.h"

#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CollisionVolRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoMovers.h"

namespace DemoMissions {

void AddVolumes(BigFileWriter& w, WorldRecord& world, const char* parent, NodeRecord& parentRecord) {
  const auto id = [](const std::string& s) { return BigFileWriter::Id(s); };
  constexpr int n = static_cast<int>(std::size(kVolumes));
  parentRecord.headSon = id(kVolumes[0]);
  for (int i = 0; i < n; ++i) {
    CollisionVolRecord volume;
    volume.boxes = {CollisionVolBoxRecord::Aligned(0, kVolumeSize[1] / 2, 0, kVolumeSize[0], kVolumeSize[1],
                                                   kVolumeSize[2])};
    volume.agentClass = id("MissionVolumeAgent_G");
    const std::string object = std::string(kVolumes[i]) + "_VOL";
    const VolumeResource res = CollisionVolRecordWriter::Resource(id(object), volume);
    w.AddRawRecord(id("CollisionVol_K"), id(object), res.links, res.data);

    const float* at = kVolumeAt[i];
    NodeRecord r;
    for (int k = 0; k < 3; ++k) {
      r.translation[k] = r.world[12 + k] = at[k];
      r.invWorld[12 + k] = -at[k];
    }
    r.object = id(object);
    r.parent = id(parent);
    if (i > 0) r.prevBrother = id(kVolumes[i - 1]);
    if (i + 1 < n) r.nextBrother = id(kVolumes[i + 1]);
    float sphere[4];
    CollisionVolRecordWriter::BoundingSphere(volume, sphere);
    for (int k = 0; k < 3; ++k) sphere[k] += at[k];
    DemoMovers::Place(world, kVolumes[i], r, sphere);
    w.AddRecord("Node_K", kVolumes[i], {}, NodeRecordWriter::Write(r));
  }
}

}  // namespace DemoMissions
