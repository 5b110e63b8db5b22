/*
 * Builds the spot, the two trigger volumes and the return point of the impact run, together with
 * the run's tunables and scripted input. AddNodes has Volume write each volume's resource and
 * place its node in the grid, then links the nodes and writes them, leaving the group's record for
 * the caller to write. ParameterLines and WriteInput produce text and do not depend on the nodes.
 */
#include "tools/demodisc/DemoImpact.h"

#include <cstdio>
#include <filesystem>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CollisionVolRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"
#include "tools/demodisc/DemoMovers.h"

namespace DemoImpact {
namespace {

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// The first argument is the place in the world, the second the offset from the parent. They are
// equal for sons of the group, which stands at the origin.
NodeRecord At(const float at[3], const float local[3]) {
  NodeRecord r;
  for (int k = 0; k < 3; ++k) {
    r.translation[k] = local[k];
    r.world[12 + k] = at[k];
    r.invWorld[12 + k] = -at[k];
  }
  return r;
}

// A trigger volume on a node of the name: its box, its agent's class, its
// in message and first float parameter; its node record, placed in the
// collision grid, is given back to be linked.
NodeRecord Volume(BigFileWriter& w, WorldRecord& world, const char* name, const float at[3], const float size[3],
                  const char* agent, uint32_t inMessage, float param) {
  CollisionVolRecord volume;
  // Raising the centre by half the height puts the box's floor on the node: a height of 2 spans y
  // from 0 to 2.
  volume.boxes = {CollisionVolBoxRecord::Aligned(0, size[1] / 2, 0, size[0], size[1], size[2])};
  volume.agentClass = Id(agent);
  volume.inMessage = inMessage;
  volume.floatParams[0] = param;
  const std::string object = std::string(name) + "_VOL";
  const VolumeResource res = CollisionVolRecordWriter::Resource(Id(object), volume);
  w.AddRawRecord(Id("CollisionVol_K"), Id(object), res.links, res.data);
  NodeRecord r = At(at, at);
  r.object = Id(object);
  float sphere[4];
  CollisionVolRecordWriter::BoundingSphere(volume, sphere);
  // The sphere comes out relative to the node, while the grid placement needs it in world
  // coordinates.
  for (int k = 0; k < 3; ++k) sphere[k] += at[k];
  DemoMovers::Place(world, name, r, sphere);
  return r;
}

}  // namespace

std::string ParameterLines(int block) {
  std::string s = "// The player's hits: throw, fall damage, burning run.\n";
  char line[80];
  for (const Tunable& t : kTunables) {
    // With block 1000 the first line reads "PutParameter 1019 0.6"; %g rounds to six digits, which
    // hides the float's tail.
    std::snprintf(line, sizeof line, "PutParameter %d %g\n", block + t.n, static_cast<double>(t.value));
    s += line;
  }
  return s;
}

Frame At(long f) {
  Frame s{};
  // Forward through the camera behind the player: south.
  if (f >= kWalkFrame && f < kStopFrame) s.stickY = 1.0f;
  return s;
}

void AddNodes(BigFileWriter& w, WorldRecord& world, const char* group, NodeRecord& groupRecord) {
  const char* names[] = {kStart, kFire, kCheckpoint};
  NodeRecord start = At(kStartAt, kStartAt);
  NodeRecord fire = Volume(w, world, kFire, kFireAt, kFireSize, "ImpactVolumeAgent_G", 0, 1.0f);
  NodeRecord checkpoint =
      Volume(w, world, kCheckpoint, kCheckpointAt, kCheckpointSize, "CheckpointVolAgent_G", kCheckpointMessage, 0);
  NodeRecord* records[] = {&start, &fire, &checkpoint};
  for (int i = 0; i < 3; ++i) {
    records[i]->parent = Id(group);
    if (i > 0) records[i]->prevBrother = Id(names[i - 1]);
    if (i < 2) records[i]->nextBrother = Id(names[i + 1]);
  }
  const float targetAt[3] = {kCheckpointAt[0] + kTargetOffset[0], kCheckpointAt[1] + kTargetOffset[1],
                             kCheckpointAt[2] + kTargetOffset[2]};
  NodeRecord target = At(targetAt, kTargetOffset);
  target.parent = Id(kCheckpoint);
  // This has to come before the loop below writes the checkpoint's record. The target's world
  // place works out as (-40, 0, -32).
  checkpoint.headSon = Id(kTarget);
  for (int i = 0; i < 3; ++i) w.AddRecord("Node_K", names[i], {}, NodeRecordWriter::Write(*records[i]));
  w.AddRecord("Node_K", kTarget, {}, NodeRecordWriter::Write(target));
  groupRecord.headSon = Id(names[0]);
}

bool WriteInput(const std::string& root, std::string& error) {
  const std::filesystem::path path = std::filesystem::path(root) / kInputFile;
  return DemoTextFile::Write(path, DemoTextFile::Input(kInputFrames, At), error);
}

}  // namespace DemoImpact
