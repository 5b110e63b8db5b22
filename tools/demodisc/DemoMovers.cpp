#include "tools/demodisc/DemoMovers.h"

#include <cmath>
#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CollisionVolRecordWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"

namespace DemoMovers {
namespace {

// The demo level's grids: 8 x 8 cells of 25 units from -100.
constexpr float kHalf = 100.0f;
constexpr int kCells = 8;

int CellOf(float v) {
  const int c = static_cast<int>(std::floor((v + kHalf) / (2 * kHalf / kCells)));
  return c < 0 ? 0 : (c >= kCells ? kCells - 1 : c);
}

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

NodeRecord At(float x, float y, float z) {
  NodeRecord r;
  r.translation[0] = r.world[12] = x;
  r.translation[1] = r.world[13] = y;
  r.translation[2] = r.world[14] = z;
  r.invWorld[12] = -x;
  r.invWorld[13] = -y;
  r.invWorld[14] = -z;
  return r;
}

}  // namespace

void Place(WorldRecord& world, const char* name, NodeRecord& r, const float sphere[4]) {
  for (int k = 0; k < 4; ++k) r.sphere[k] = sphere[k];
  const float x = sphere[0], z = sphere[2], radius = sphere[3];
  const int c0 = CellOf(x - radius), c1 = CellOf(x + radius) + 1, r0 = CellOf(z - radius), r1 = CellOf(z + radius) + 1;
  r.collisionRef = AddGridNode(world.collision, Id(name), c0, r0, c1, r1);
  r.collisionRect[0] = static_cast<int16_t>(c0);
  r.collisionRect[1] = static_cast<int16_t>(r0);
  r.collisionRect[2] = static_cast<int16_t>(c1);
  r.collisionRect[3] = static_cast<int16_t>(r1);
}

uint32_t AddGround(BigFileWriter& w, WorldRecord& world, uint32_t prev, uint32_t next, uint32_t parent) {

  // The slab: one box of half height 0.5 whose top is the ground, with the
  // surface bit the shadow and ground probes ask for (0x2) and its ground
  // kind. The ground tiles lie in the same plane; the node stands at the
  // ground's height, as theirs do, with its box hung below it, so that a
  // query meets both tops at the very same distance and keeps the slab,
  // listed before them.
  const std::string slabObject = std::string(kSlab) + "_LOD";
  const float centre[3] = {0, -0.5f, 0}, half[3] = {kHalf, 0.5f, kHalf};
  const LodResource lod = WriteLodBox(Id(slabObject), 0, centre, half, 0x2 | (kSlabGroundKind << 22));
  w.AddRawRecord(Id("Lod_K"), Id(slabObject), lod.links, lod.data);
  NodeRecord slab = At(0, kGroundY, 0);
  slab.object = Id(slabObject);
  slab.parent = parent;
  slab.prevBrother = prev;
  slab.nextBrother = Id(kTrigger);
  const float slabSphere[4] = {0, kGroundY - 0.5f, 0, std::sqrt(2 * kHalf * kHalf + 0.25f)};
  Place(world, kSlab, slab, slabSphere);
  w.AddRecord("Node_K", kSlab, {}, NodeRecordWriter::Write(slab));

  // The second trigger: one box, no messages.
  CollisionVolRecord volume;
  volume.boxes = {CollisionVolBoxRecord::Aligned(0, 0, 0, kTriggerSize[0], kTriggerSize[1], kTriggerSize[2])};
  const std::string volumeObject = std::string(kTrigger) + "_VOL";
  const VolumeResource res = CollisionVolRecordWriter::Resource(Id(volumeObject), volume);
  w.AddRawRecord(Id("CollisionVol_K"), Id(volumeObject), res.links, res.data);
  NodeRecord trigger = At(kTriggerAt[0], kTriggerAt[1], kTriggerAt[2]);
  trigger.object = Id(volumeObject);
  trigger.parent = parent;
  trigger.prevBrother = Id(kSlab);
  trigger.nextBrother = Id(kCrates[0]);
  float sphere[4];
  CollisionVolRecordWriter::BoundingSphere(volume, sphere);
  for (int k = 0; k < 3; ++k) sphere[k] += kTriggerAt[k];
  Place(world, kTrigger, trigger, sphere);
  w.AddRecord("Node_K", kTrigger, {}, NodeRecordWriter::Write(trigger));

  // The crates: one level of detail of one box, with the ground sphere their
  // movers sweep, the volume sphere and a shadow sphere.
  const float h = kCrateHalf, radius = std::sqrt(3.0f) * h;
  ObjectHeaderRecord header;
  header.name = Id(kCrateObject);
  header.type = 5;
  header.sphere[3] = radius;
  LodRecord crate;
  LodBoxRecord box;
  for (int i = 0; i < 3; ++i) box.box[12 + i] = h;
  box.box[15] = radius;
  box.flags = 0x3;
  for (int i = 0; i < 16; ++i) header.box[i] = box.box[i];
  crate.boxes.push_back(box);
  for (const char* name : {"DURL", "COLLECT"}) {
    LodSphereRecord s;
    s.sphere[3] = h;
    s.flags = 0;
    s.name = Id(name);
    crate.spheres.push_back(s);
  }
  crate.hasTree = true;
  crate.treeSphere[3] = h;
  w.AddRawRecord(Id("Lod_K"), Id(kCrateObject), WriteObjectHeader(header), WriteLodRecord(crate));
  for (int c = 0; c < 2; ++c) {
    const float* at = kCrateAt[c];
    NodeRecord r = At(at[0], at[1], at[2]);
    r.object = Id(kCrateObject);
    r.parent = parent;
    r.prevBrother = Id(c == 0 ? kTrigger : kCrates[c - 1]);
    r.nextBrother = c == 1 ? next : Id(kCrates[c + 1]);
    const float sphere[4] = {at[0], at[1], at[2], radius};
    Place(world, kCrates[c], r, sphere);
    w.AddRecord("Node_K", kCrates[c], {}, NodeRecordWriter::Write(r));
  }
  return Id(kSlab);
}

void AddPlayerBody(LodRecord& body) {
  // The spheres take part in no collision query (flags 0): they only give
  // the mover its ground sphere "DURL" and its volume sphere "COLLECT".
  for (const char* name : {"DURL", "COLLECT"}) {
    LodSphereRecord s;
    s.sphere[1] = kBodyHeight;
    s.sphere[3] = kBodyRadius;
    s.flags = 0;
    s.name = Id(name);
    body.spheres.push_back(s);
  }
  body.hasTree = true;
  body.treeSphere[1] = kBodyHeight;
  body.treeSphere[3] = kBodyRadius;
}

}  // namespace DemoMovers
