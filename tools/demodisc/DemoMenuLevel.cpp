/*
 * Builds a small world from one root node and its sons, chained as brothers in table order. Only
 * the floor gets an object and a place in the collision grid. The world's record is written last,
 * because it holds the grid that the floor is entered into on the way; WriteFile then saves all
 * the records as one big file.
 */
#include "tools/demodisc/DemoMenuLevel.h"

#include <iterator>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"

namespace DemoMenuLevel {
namespace {

// The front end's ground: 2 x 2 cells of 20 units around the origin.
constexpr float kHalf = 20.0f;
constexpr int kCells = 2;
constexpr uint32_t kCollidable = 0x4000000;

struct MenuNode {
  const char* name;
  float x, y, z;
};
// The root's sons in brother order; the floor's top lies at height 0.
const MenuNode kSons[] = {{kStart, 0, 0, 0}, {kCamera, 0, 3, -8}, {kFloor, 0, -0.5f, 0}};

// The root sits at the origin and nothing is turned or scaled, so one position serves as both
// local and world translation, and its negation as the inverse: the camera at (0, 3, -8) gets (0,
// -3, 8).
NodeRecord At(const MenuNode& d) {
  NodeRecord r;
  const float p[3] = {d.x, d.y, d.z};
  for (int i = 0; i < 3; ++i) {
    r.translation[i] = p[i];
    r.world[12 + i] = p[i];
    r.invWorld[12 + i] = -p[i];
  }
  return r;
}

}  // namespace

void AddMenuLevel(BigFileWriter& w) {
  const auto id = [](const std::string& s) { return BigFileWriter::Id(s); };
  WorldRecord world;
  world.display = MakeGridRecord(-kHalf, -kHalf, kHalf, kHalf, kCells, kCells);
  world.collision = MakeGridRecord(-kHalf, -kHalf, kHalf, kHalf, kCells, kCells);
  world.root = id(kRoot);
  NodeRecord root = At({kRoot, 0, 0, 0});
  root.headSon = id(kSons[0].name);
  w.AddRecord("Node_K", kRoot, {}, NodeRecordWriter::Write(root));
  const std::size_t n = std::size(kSons);
  for (std::size_t i = 0; i < n; ++i) {
    const MenuNode& d = kSons[i];
    NodeRecord r = At(d);
    r.parent = id(kRoot);
    // The first and last sons keep the record's default link on their open side.
    if (i > 0) r.prevBrother = id(kSons[i - 1].name);
    if (i + 1 < n) r.nextBrother = id(kSons[i + 1].name);
    if (std::string(d.name) == kFloor) {
      // A slab of the whole ground, half a unit thick.
      const std::string lod = std::string(kFloor) + "_LOD";
      const float centre[3] = {0, 0, 0}, half[3] = {kHalf, 0.5f, kHalf};
      const LodResource res = WriteLodBox(id(lod), 0, centre, half);
      w.AddRawRecord(id("Lod_K"), id(lod), res.links, res.data);
      r.object = id(lod);
      r.flags |= kCollidable;
      r.sphere[0] = d.x;
      r.sphere[1] = d.y;
      r.sphere[2] = d.z;
      // The radius of 30 has to enclose the slab, whose corners lie about 28.3 from its centre.
      r.sphere[3] = kHalf * 1.5f;
      // Enters the floor in all four cells, with the end column and row exclusive; collisionRect
      // below has to name the same rectangle.
      r.collisionRef = AddGridNode(world.collision, id(d.name), 0, 0, kCells, kCells);
      r.collisionRect[0] = 0;
      r.collisionRect[1] = 0;
      r.collisionRect[2] = static_cast<int16_t>(kCells);
      r.collisionRect[3] = static_cast<int16_t>(kCells);
    }
    w.AddRecord("Node_K", d.name, {}, NodeRecordWriter::Write(r));
  }
  w.AddRecord("World_K", kWorld, {}, WorldRecordWriter::Write(world));
}

bool WriteFile(const std::string& root, std::string& error) {
  BigFileWriter w;
  AddMenuLevel(w);
  return w.SaveUnder(root, kBigFile, error);
}

}  // namespace DemoMenuLevel
