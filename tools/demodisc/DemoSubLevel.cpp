#include "tools/demodisc/DemoSubLevel.h"

#include <cmath>
#include <iterator>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/SubWorldRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"

namespace DemoSubLevel {
namespace {

// Node flags: collidable, hidden and without agents until the piece joins a
// game; boxes fall back on "LodAgent_K".
constexpr uint32_t kCollidable = 0x4000000;
constexpr uint32_t kHidden = 0x40000;
constexpr uint32_t kNoAgent = 0x1000;
constexpr uint32_t kLodAgentFallback = 0x2000;
// Object flag of a level of detail that may use a fallback agent class.
constexpr uint32_t kFallbackAllowed = 0x200000;

// The area of the sub-level on the ground and where its nodes stand.
constexpr float kArea[4] = {40, 40, 90, 90};  // min x, min z, max x, max z
struct SubNode {
  const char* name;
  float x, y, z, radius;
};
constexpr SubNode kRootNode = {kRoot, 60, 0, 60, -1};
constexpr SubNode kBoxNodes[] = {{kBoxes[0], 55, 1, 55, 1.8f}, {kBoxes[1], 65, 1, 65, 1.8f}, {kBoxes[2], 60, 2, 75, 3.5f}};

NodeRecord At(const SubNode& d) {
  NodeRecord r;
  const float p[3] = {d.x, d.y, d.z};
  for (int i = 0; i < 3; ++i) {
    r.translation[i] = p[i];
    r.world[12 + i] = p[i];
    r.invWorld[12 + i] = -p[i];
  }
  r.flags = kCollidable | kHidden | kNoAgent;
  return r;
}

// A level of detail of one collision box fitting the node's sphere, which
// lets the game fall back on an agent class.
LodResource AgentBox(uint32_t name, float radius) {
  ObjectHeaderRecord h;
  h.name = name;
  h.type = 5;
  h.flags |= kFallbackAllowed;
  h.sphere[3] = radius;
  LodResource res;
  res.links = WriteObjectHeader(h);
  LodRecord r;
  LodBoxRecord b;
  const float half = radius / std::sqrt(3.0f);
  for (int i = 0; i < 3; ++i) b.box[12 + i] = half;
  b.box[15] = radius;
  r.boxes.push_back(b);
  res.data = WriteLodRecord(r);
  return res;
}

SubWorldRangeRecord Range() {
  SubWorldRangeRecord range;
  for (int i = 0; i < 4; ++i) range.rect[i] = kArea[i];
  range.polygon = {kArea[0], kArea[1], kArea[2], kArea[1], kArea[2], kArea[3], kArea[0], kArea[3]};
  return range;
}

}  // namespace

void AddTableEntry(WorldRecord& world) {
  SubWorldRecord entry;
  entry.kind = 1;
  entry.id = static_cast<uint32_t>(kId);
  entry.name = kSubWorld;
  entry.range = Range();
  world.subWorlds.push_back(entry);
}

void AddSubLevel(BigFileWriter& w) {
  const auto id = [](const std::string& s) { return BigFileWriter::Id(s); };
  const std::size_t n = std::size(kBoxNodes);
  NodeRecord root = At(kRootNode);
  root.headSon = id(kBoxNodes[0].name);
  w.AddRecord("Node_K", kRoot, {}, NodeRecordWriter::Write(root));

  SubWorldLeafRecord leaf;
  leaf.parent = id(kParent);
  leaf.root = id(kRoot);
  leaf.nodes.push_back(id(kRoot));
  leaf.range = Range();
  for (std::size_t i = 0; i < n; ++i) {
    const SubNode& d = kBoxNodes[i];
    NodeRecord r = At(d);
    r.flags |= kLodAgentFallback;
    r.parent = id(kRoot);
    if (i > 0) r.prevBrother = id(kBoxNodes[i - 1].name);
    if (i + 1 < n) r.nextBrother = id(kBoxNodes[i + 1].name);
    const std::string lod = std::string(d.name) + "_LOD";
    const LodResource res = AgentBox(id(lod), d.radius);
    w.AddRawRecord(id("Lod_K"), id(lod), res.links, res.data);
    r.object = id(lod);
    r.sphere[0] = d.x;
    r.sphere[1] = d.y;
    r.sphere[2] = d.z;
    r.sphere[3] = d.radius;
    w.AddRecord("Node_K", d.name, {}, NodeRecordWriter::Write(r));
    leaf.nodes.push_back(id(d.name));
  }
  SubWorldFileRecord sub;
  sub.leaves.push_back(leaf);
  w.AddRecord("SubWorld_K", kSubWorld, {}, SubWorldRecordWriter::Write(sub));
}

bool WriteFile(const std::string& root, std::string& error) {
  BigFileWriter w;
  AddSubLevel(w);
  return w.SaveUnder(root, kBigFile, error);
}

}  // namespace DemoSubLevel
