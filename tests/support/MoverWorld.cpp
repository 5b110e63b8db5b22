/*
 * Builds a world in a big file from plain specs. AddMoverWorld writes the root node, then for each
 * spec the object record and the node that carries it, with the body or slab specs made by the
 * small helpers here as its usual input. Records refer to one another by ids made from names, so a
 * node can name a brother that is written after it, and two specs must not share a name. Placing a
 * node also enters it in the collision grid held by the world record, which is why that record is
 * written last.
 */
#include "tests/support/MoverWorld.h"

#include <algorithm>
#include <cmath>

#include "tools/bigfile/CollisionVolRecordWriter.h"
#include "tools/bigfile/GridRecordWriter.h"
#include "tools/bigfile/LodRecordWriter.h"
#include "tools/bigfile/NodeRecordWriter.h"
#include "tools/bigfile/UserDefineWriter.h"
#include "tools/bigfile/WorldRecordWriter.h"

namespace {

constexpr float kHalf = 100.0f;
constexpr int kCells = 8;

// Cells are 200 / 8 = 25 units wide, so 30 gives floor(130 / 25) = 5. Values outside the world are
// clamped to the border cells: -130 gives 0, and 100, which would be cell 8, gives 7.
int CellOf(float v) {
  const int c = static_cast<int>(std::floor((v + kHalf) / (2 * kHalf / kCells)));
  return c < 0 ? 0 : (c >= kCells ? kCells - 1 : c);
}

uint32_t Id(const std::string& s) { return BigFileWriter::Id(s); }

// Local and world values are set alike, which holds only under a parent that does not move or
// scale its sons. There is no rotation, so the inverse is written directly: x = 10 at scale 2
// gives 0.5 on the diagonal and -5 as translation. The scale must not be 0.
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

// Lists the node under the world sphere (x, z, radius) in the grid.
void Place(WorldRecord& world, const std::string& name, NodeRecord& r, float x, float y, float z, float radius) {
  r.sphere[0] = x;
  r.sphere[1] = y;
  r.sphere[2] = z;
  r.sphere[3] = radius;
  // The end column and row are one past the last cell touched. With x = 0 and radius 30 the
  // columns run from 2 to 6, so cells 2 to 5 are covered.
  const int c0 = CellOf(x - radius), c1 = CellOf(x + radius) + 1;
  const int r0 = CellOf(z - radius), r1 = CellOf(z + radius) + 1;
  r.collisionRef = AddGridNode(world.collision, Id(name), c0, r0, c1, r1);
  r.collisionRect[0] = static_cast<int16_t>(c0);
  r.collisionRect[1] = static_cast<int16_t>(r0);
  r.collisionRect[2] = static_cast<int16_t>(c1);
  r.collisionRect[3] = static_cast<int16_t>(r1);
}

// The level of detail's record and the radius, in its own space, of a
// sphere round the origin that holds every primitive.
float AddLod(BigFileWriter& w, const MoverLodSpec& spec, const std::string& object) {
  LodRecord lod;
  // Starting from the shadow radius keeps the shadow sphere inside the bounds even when no
  // primitive reaches that far.
  float reach = spec.shadowRadius;
  for (const MoverSphereSpec& s : spec.spheres) {
    LodSphereRecord r;
    r.sphere[0] = s.x;
    r.sphere[1] = s.y;
    r.sphere[2] = s.z;
    r.sphere[3] = s.r;
    r.flags = s.flags;
    r.name = s.name.empty() ? 0 : Id(s.name);
    lod.spheres.push_back(r);
    // The farthest point of a sphere is its centre's distance plus its radius: centre (0, 0.5, 0)
    // with radius 0.5 reaches 1.
    reach = std::max(reach, std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z) + s.r);
  }
  for (const MoverBoxSpec& b : spec.boxes) {
    LodBoxRecord r;
    const float c[3] = {b.x, b.y, b.z}, h[3] = {b.hx, b.hy, b.hz};
    const float cs = std::cos(b.tiltZ), sn = std::sin(b.tiltZ);
    // Each row is one axis of the box after the turn about z; an angle of 0 leaves the three unit
    // axes.
    const float axes[3][3] = {{cs, sn, 0}, {-sn, cs, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
      // Each axis fills three floats and the fourth holds one coordinate of the centre; the half
      // extents follow from index 12.
      for (int j = 0; j < 3; ++j) r.box[i * 4 + j] = axes[i][j];
      r.box[i * 4 + 3] = c[i];
      r.box[12 + i] = h[i];
    }
    // The half diagonal bounds the box whatever its tilt, so the reach needs no turned corners.
    // Half extents of 0.5 give about 0.866.
    const float half = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    r.box[15] = half;
    r.flags = b.flags;
    lod.boxes.push_back(r);
    reach = std::max(reach, std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) + half);
  }
  if (spec.shadowRadius > 0) {
    lod.hasTree = true;
    lod.treeSphere[3] = spec.shadowRadius;
  }
  ObjectHeaderRecord h;
  h.name = Id(object);
  h.type = 5;
  // The reach is in the object's own space, here and in the return value; the caller applies the
  // node's scale.
  h.sphere[3] = reach;
  w.AddRawRecord(Id("Lod_K"), Id(object), WriteObjectHeader(h), WriteLodRecord(lod));
  return reach;
}

}  // namespace

MoverLodSpec MoverBody(const std::string& name, float x, float y, float z) {
  MoverLodSpec m;
  m.name = name;
  m.x = x;
  m.y = y;
  m.z = z;
  // The flags stay 0, which keeps collision queries from meeting either sphere.
  m.spheres = {{"DURL", 0, 0.5f, 0, 0.5f}, {"COLLECT", 0, 0, 0, 0.5f}};
  m.shadowRadius = 0.5f;
  return m;
}

MoverLodSpec Slab(const std::string& name, float y, float half, uint32_t flags) {
  MoverLodSpec s;
  s.name = name;
  // The box is half a unit high on each side of its node, so the node sits lower by that much: y =
  // 0 puts the centre at -0.5 and the top at 0.
  s.y = y - 0.5f;
  s.boxes = {{0, 0, 0, half, 0.5f, half, flags}};
  return s;
}

PlacedVolume BoxVolume(const std::string& name, float x, float y, float z, float size, uint32_t in, uint32_t out) {
  PlacedVolume v;
  v.name = name;
  v.x = x;
  v.y = y;
  v.z = z;
  v.record.boxes = {CollisionVolBoxRecord::Aligned(0, 0, 0, size, size, size)};
  v.record.inMessage = in;
  v.record.outMessage = out;
  return v;
}

void AddMoverWorld(BigFileWriter& w, const std::vector<MoverLodSpec>& lods, const std::vector<PlacedVolume>& volumes,
                   const std::string& worldName) {
  const std::string rootName = worldName + "_ROOT";
  WorldRecord world;
  world.display = MakeGridRecord(-kHalf, -kHalf, kHalf, kHalf, kCells, kCells);
  world.collision = MakeGridRecord(-kHalf, -kHalf, kHalf, kHalf, kCells, kCells);
  world.root = Id(rootName);
  std::vector<std::string> sons;
  // Levels of detail come before volumes, and the loop below relies on it: with two of them, index
  // 2 is volumes[0].
  for (const MoverLodSpec& l : lods) sons.push_back(l.name);
  for (const PlacedVolume& v : volumes) sons.push_back(v.name);

  NodeRecord root;
  if (!sons.empty()) root.headSon = Id(sons[0]);
  w.AddRecord("Node_K", rootName, {}, NodeRecordWriter::Write(root));
  for (std::size_t i = 0; i < sons.size(); ++i) {
    const bool isLod = i < lods.size();
    NodeRecord r;
    if (isLod) {
      const MoverLodSpec& l = lods[i];
      r = At(l.x, l.y, l.z, l.scale);
      const std::string object = l.name + "_LOD";
      const float reach = AddLod(w, l, object) * l.scale;
      r.object = Id(object);
      r.flags = l.nodeFlags;
      if (!l.lines.empty()) {
        const std::string text = l.name + "_LINES";
        w.AddRecord("UserDefine_K", text, {}, WriteUserDefine(l.lines));
        r.userDefine = Id(text);
      }
      Place(world, l.name, r, l.x, l.y, l.z, reach);
    } else {
      const PlacedVolume& v = volumes[i - lods.size()];
      r = At(v.x, v.y, v.z, v.scale);
      const std::string object = v.name + "_VOL";
      const VolumeResource res = CollisionVolRecordWriter::Resource(Id(object), v.record);
      w.AddRawRecord(Id("CollisionVol_K"), Id(object), res.links, res.data);
      r.object = Id(object);
      r.flags = v.nodeFlags;
      // A volume's sphere need not be centred on its node, so its centre is scaled and then added
      // to the node's position.
      float local[4];
      CollisionVolRecordWriter::BoundingSphere(v.record, local);
      Place(world, v.name, r, v.x + local[0] * v.scale, v.y + local[1] * v.scale, v.z + local[2] * v.scale,
            local[3] * v.scale);
    }
    r.parent = Id(rootName);
    // The first son has no previous brother and the last no next one, so both ends of the chain
    // keep the record's default.
    if (i > 0) r.prevBrother = Id(sons[i - 1]);
    if (i + 1 < sons.size()) r.nextBrother = Id(sons[i + 1]);
    w.AddRecord("Node_K", sons[i], {}, NodeRecordWriter::Write(r));
  }
  w.AddRecord("World_K", worldName, {}, WorldRecordWriter::Write(world));
}
