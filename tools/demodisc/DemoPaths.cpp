/*
 * Writes a spline, a zone map and a trigger volume, each as an object record and a node naming it,
 * and threads the three nodes into an existing chain of brothers. The path and the zones go into
 * no grid; the trigger alone is listed in the collision grid, with its bounding sphere deciding
 * the cells. The record of the node before them is changed in memory only, so the caller must
 * write it after this call.
 */
#include "tools/demodisc/DemoPaths.h"

#include <cmath>
#include <string>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/CollisionVolRecordWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/ObjectRecordWriter.h"
#include "tools/bigfile/SplineRecordWriter.h"
#include "tools/bigfile/SplineZoneRecordWriter.h"
#include "tools/demodisc/DemoFragments.h"

namespace DemoPaths {
namespace {

// The demo level's ground: 8 x 8 cells of 25 units around the origin.
constexpr float kHalf = 100.0f;
constexpr int kCells = 8;

// Cells are 25 units wide: -20 gives floor(80 / 25) = 3. Values outside are clamped, so 100, which
// would give 8, lands in the last cell, 7.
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

// An object header for a kind that is in neither grid and draws nothing.
std::vector<uint8_t> Header(const std::string& name, uint16_t type) {
  ObjectHeaderRecord h;
  h.name = Id(name);
  h.type = type;
  // Clearing 0x20 and setting 0x4 and 0x8 gives 0xFFE1C.
  h.flags = (0xFFE30u & ~0x20u) | 0x4u | 0x8u;
  return WriteObjectHeader(h);
}

}  // namespace

void AddPaths(BigFileWriter& w, WorldRecord& world, const char* after, NodeRecord& afterRecord) {
  const char* names[] = {kPath, kZones, kTrigger};
  const uint32_t parent = afterRecord.parent;
  // Read before the next line overwrites it; otherwise the rest of the chain would be lost.
  const uint32_t next = afterRecord.nextBrother;
  afterRecord.nextBrother = Id(names[0]);
  // The order of names is the order of the chain. Path1 points back to the given node, Zones1 lies
  // between the other two, and Trigger1 takes over the old next brother, whose own link back isn't
  // touched here.
  auto link = [&](NodeRecord& r, int i) {
    r.parent = parent;
    r.prevBrother = i == 0 ? Id(after) : Id(names[i - 1]);
    r.nextBrother = i == 2 ? next : Id(names[i + 1]);
  };

  // The path: along the south side, then up the east side.
  SplineRecord spline;
  spline.points = {{-40, 0, -40}, {40, 0, -40}, {40, 0, 40}};
  // The inner points lie on the line between the ends, 25 units from each, so the leg runs
  // straight. Both legs use point 1, which joins them at the corner.
  spline.AddSegment(0, 1, {-15, 0, -40}, {15, 0, -40});
  spline.AddSegment(1, 2, {40, 0, -15}, {40, 0, 15});
  const std::string splineObject = std::string(kPath) + "_SPL";
  w.AddRawRecord(Id("Spline_K"), Id(splineObject), Header(splineObject, 2), SplineRecordWriter::Write(spline));
  NodeRecord path = At(0, 0, 0);
  path.flags = 0;
  path.object = Id(splineObject);
  link(path, 0);
  w.AddRecord("Node_K", kPath, {}, NodeRecordWriter::Write(path));

  // The zones: the play area, and the ground under the trigger.
  SplineZoneRecord zones;
  zones.AddZone({{-60, -60}, {60, -60}, {60, 60}, {-60, 60}}, 0.0f);
  // Taken from the trigger's box, so the zone follows it when it moves: x from -23 to -17, z from
  // -3 to 3, wholly inside the play area.
  const float tx = kTriggerAt[0], tz = kTriggerAt[2], hx = kTriggerSize[0] / 2, hz = kTriggerSize[2] / 2;
  zones.AddZone({{tx - hx, tz - hz}, {tx + hx, tz - hz}, {tx + hx, tz + hz}, {tx - hx, tz + hz}}, 0.0f);
  // Lists both zones over the whole ground in 4 x 4 cells of 50 units, coarser than the collision
  // grid.
  zones.ListZones(-kHalf, -kHalf, kHalf, kHalf, 4, 4);
  const std::string zoneObject = std::string(kZones) + "_ZON";
  w.AddRawRecord(Id("SplineZone_K"), Id(zoneObject), Header(zoneObject, 9), SplineZoneRecordWriter::Write(zones));
  NodeRecord zoneNode = At(0, 0, 0);
  zoneNode.flags = 0;
  zoneNode.object = Id(zoneObject);
  link(zoneNode, 1);
  w.AddRecord("Node_K", kZones, {}, NodeRecordWriter::Write(zoneNode));

  // The trigger: one box centred on its node.
  CollisionVolRecord volume;
  volume.boxes = {CollisionVolBoxRecord::Aligned(0, 0, 0, kTriggerSize[0], kTriggerSize[1], kTriggerSize[2])};
  volume.inMessage = kTriggerIn;
  volume.outMessage = kTriggerOut;
  // Entering opens the door, after the trigger's delay.
  volume.nodeAnims = {Id(DemoFragments::kDoor)};
  volume.startTime = DemoFragments::kDoorDelay;
  const std::string volumeObject = std::string(kTrigger) + "_VOL";
  const VolumeResource res = CollisionVolRecordWriter::Resource(Id(volumeObject), volume);
  w.AddRawRecord(Id("CollisionVol_K"), Id(volumeObject), res.links, res.data);
  NodeRecord trigger = At(kTriggerAt[0], kTriggerAt[1], kTriggerAt[2]);
  trigger.object = Id(volumeObject);
  link(trigger, 2);
  float sphere[4];
  CollisionVolRecordWriter::BoundingSphere(volume, sphere);
  // The volume's sphere is relative to the node, while the node's sphere is in world space, so the
  // centre is shifted and the radius kept.
  for (int k = 0; k < 3; ++k) trigger.sphere[k] = kTriggerAt[k] + sphere[k];
  trigger.sphere[3] = sphere[3];
  const float x = trigger.sphere[0], z = trigger.sphere[2], r = sphere[3];
  // The ends are exclusive. With the box's half diagonal of about 4.69 as radius, x gives columns
  // 3 to 4 and z gives rows 3 to 5: two cells, as the box straddles z = 0.
  const int c0 = CellOf(x - r), c1 = CellOf(x + r) + 1, r0 = CellOf(z - r), r1 = CellOf(z + r) + 1;
  trigger.collisionRef = AddGridNode(world.collision, Id(kTrigger), c0, r0, c1, r1);
  trigger.collisionRect[0] = static_cast<int16_t>(c0);
  trigger.collisionRect[1] = static_cast<int16_t>(r0);
  trigger.collisionRect[2] = static_cast<int16_t>(c1);
  trigger.collisionRect[3] = static_cast<int16_t>(r1);
  w.AddRecord("Node_K", kTrigger, {}, NodeRecordWriter::Write(trigger));
}

}  // namespace DemoPaths
