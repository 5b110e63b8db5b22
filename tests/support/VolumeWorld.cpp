/*
 * Writes a small world into a big file: a root node, its sons as a doubly linked list, a collision
 * volume for some of them, and the world record with its grids. Records refer to each other by ids
 * hashed from names, so names must be unique within the file. Each volume's bounding sphere is
 * carried into world space and entered in the collision grid as the nodes are written, which is
 * why the world record goes out last.
 */
#include "tests/support/VolumeWorld.h"

#include <cmath>

#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"

namespace {

constexpr float kHalf = 100.0f;
constexpr int kCells = 8;

int CellOf(float v) {
  // Cells are 200 / 8 = 25 units wide: 30 falls in (30 + 100) / 25 = 5.2, cell 5. The far edge,
  // 100, would give 8 and is held to 7, as is anything beyond it.
  const int c = static_cast<int>(std::floor((v + kHalf) / (2 * kHalf / kCells)));
  return c < 0 ? 0 : (c >= kCells ? kCells - 1 : c);
}

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// Fills the local values, the world matrix and its inverse for a node with no rotation,
// translation in elements 12 to 14. At x = 10 and scale 2 the matrix maps p to 2p + 10 and the
// inverse maps p to p / 2 - 5. The scale must not be 0.
NodeRecord At(float x, float y, float z, float scale) {
  NodeRecord r;
  r.translation[0] = r.world[12] = x;
  r.translation[1] = r.world[13] = y;
  r.translation[2] = r.world[14] = z;
  r.scale = r.worldScale = scale;
  r.invWorldScale = 1.0f / scale;
  r.world[0] = r.world[5] = r.world[10] = scale;
  r.invWorld[0] = r.invWorld[5] = r.invWorld[10] = 1.0f / scale;
  r.invWorld[12] = -x / scale;
  r.invWorld[13] = -y / scale;
  r.invWorld[14] = -z / scale;
  return r;
}

}  // namespace

void AddVolumeWorld(BigFileWriter& w, const std::vector<PlacedVolume>& volumes, const std::vector<PlainNode>& plain,
                    const std::string& worldName) {
  const std::string rootName = worldName + "_ROOT";
  WorldRecord world;
  world.display = MakeGridRecord(-kHalf, -kHalf, kHalf, kHalf, kCells, kCells);
  world.collision = MakeGridRecord(-kHalf, -kHalf, kHalf, kHalf, kCells, kCells);
  world.root = Id(rootName);
  std::vector<std::string> sons;
  // Volumes go in before plain nodes, so an index below volumes.size() is a volume and a higher
  // one, less that size, indexes plain.
  for (const PlacedVolume& v : volumes) sons.push_back(v.name);
  for (const PlainNode& p : plain) sons.push_back(p.name);

  NodeRecord root;
  if (!sons.empty()) root.headSon = Id(sons[0]);
  w.AddRecord("Node_K", rootName, {}, NodeRecordWriter::Write(root));
  for (std::size_t i = 0; i < sons.size(); ++i) {
    const bool isVolume = i < volumes.size();
    NodeRecord r = isVolume ? At(volumes[i].x, volumes[i].y, volumes[i].z, volumes[i].scale)
                            : At(plain[i - volumes.size()].x, plain[i - volumes.size()].y,
                                 plain[i - volumes.size()].z, 1.0f);
    r.parent = Id(rootName);
    // The first son keeps no previous brother and the last no next one, which ends the list at
    // both sides.
    if (i > 0) r.prevBrother = Id(sons[i - 1]);
    if (i + 1 < sons.size()) r.nextBrother = Id(sons[i + 1]);
    if (isVolume) {
      const PlacedVolume& v = volumes[i];
      const std::string object = v.name + "_VOL";
      const VolumeResource res = CollisionVolRecordWriter::Resource(Id(object), v.record);
      w.AddRawRecord(Id("CollisionVol_K"), Id(object), res.links, res.data);
      r.object = Id(object);
      r.flags = v.nodeFlags;
      // The world sphere of the volume: its object sphere through the node.
      float local[4];
      CollisionVolRecordWriter::BoundingSphere(v.record, local);
      // The node is unrotated and evenly scaled, so the radius just scales and the centre scales
      // and moves.
      const float radius = local[3] * v.scale;
      r.sphere[0] = v.x + local[0] * v.scale;
      r.sphere[1] = v.y + local[1] * v.scale;
      r.sphere[2] = v.z + local[2] * v.scale;
      r.sphere[3] = radius;
      // Columns follow x and rows follow z, and the upper ends are exclusive. A sphere at x = 10
      // with radius 20 spans -10 to 30, cells 3 to 5, so c0 = 3 and c1 = 6.
      const int c0 = CellOf(r.sphere[0] - radius), c1 = CellOf(r.sphere[0] + radius) + 1;
      const int r0 = CellOf(r.sphere[2] - radius), r1 = CellOf(r.sphere[2] + radius) + 1;
      // This changes world.collision and returns the reference the node stores, with the same
      // rectangle kept beside it.
      r.collisionRef = AddGridNode(world.collision, Id(v.name), c0, r0, c1, r1);
      r.collisionRect[0] = static_cast<int16_t>(c0);
      r.collisionRect[1] = static_cast<int16_t>(r0);
      r.collisionRect[2] = static_cast<int16_t>(c1);
      r.collisionRect[3] = static_cast<int16_t>(r1);
    }
    w.AddRecord("Node_K", sons[i], {}, NodeRecordWriter::Write(r));
  }
  w.AddRecord("World_K", worldName, {}, WorldRecordWriter::Write(world));
}
